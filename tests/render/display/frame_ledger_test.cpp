// The frame ledger: which held picture a displayed rectangle shows.
#include "render/display/frame_ledger.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(FrameLedgerTest, HeldPicturesKeepFourThatDoNotOverlap)
{
    struct Case {
        const char* name;
        std::vector<LedgerRect> noted; // ids 1, 2, ... in order
        std::vector<uint64_t> ids;     // what stays, oldest first
    };
    const Case cases[] = {
        {"four apart", {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}, {30, 0, 40, 10}}, {1, 2, 3, 4}},
        {"a fifth drops the oldest",
         {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}, {30, 0, 40, 10}, {40, 0, 50, 10}},
         {2, 3, 4, 5}},
        {"a corner overlap replaces", {{0, 0, 10, 10}, {10, 0, 20, 10}, {9, 9, 12, 12}}, {3}},
        {"touching edges stay", {{0, 0, 10, 10}, {0, 10, 10, 20}}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLedger::Held held;
        for (size_t i = 0; i < c.noted.size(); ++i)
            held.note(c.noted[i], i + 1);
        std::vector<uint64_t> ids;
        for (const FrameLedger::HeldEntry& entry : held.entries)
            ids.push_back(entry.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(FrameLedgerTest, PictureForFindsTheHeldPictureOrTheFrameDrawnIntoPartOfTheRows)
{
    struct Case {
        const char* name;
        std::vector<FrameLedger::HeldEntry> held;
        std::vector<FrameLedger::Frame> frames;
        LedgerRect asked;
        uint64_t id;
    };
    const LedgerRect display{0, 0, 320, 240};
    const LedgerRect band{0, 16, 320, 224};
    const Case cases[] = {
        {"nothing held", {}, {}, display, 0},
        {"held whole", {{display, 3}}, {}, display, 3},
        {"held inside a larger one", {{{0, 0, 640, 480}, 4}}, {}, display, 4},
        {"held smaller, no frame", {{band, 5}}, {}, display, 0},
        {"held smaller, its frame", {{band, 5}}, {{5, 0, band, true}}, display, 5},
        {"its frame drew no picture", {{band, 5}}, {{5, 0, band, false}}, display, 0},
        {"frame of other columns", {{{8, 16, 320, 224}, 5}}, {{5, 0, {8, 16, 320, 224}, true}}, display, 0},
        {"covered by a newer picture",
         {{{0, 16, 320, 120}, 6}},
         {{5, 0, band, true}, {6, 0, {0, 16, 320, 120}, true}},
         display,
         6},
        {"frame whose picture was replaced", {{band, 9}}, {{5, 0, band, true}}, display, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLedger ledger;
        ledger.pictures.entries = c.held;
        ledger.frames = c.frames;
        EXPECT_EQ(ledger.pictureFor(c.asked), c.id);
    }
}

TEST(FrameLedgerTest, WritesDropAHeldPictureOnceTheyCoverHalfOfIt)
{
    const LedgerRect held{0, 0, 100, 100};
    const LedgerRect thirty{0, 0, 100, 30};
    const LedgerRect nextThirty{0, 30, 100, 60};
    struct Case {
        const char* name;
        LedgerRect drawing; // the rectangle of the frame being drawn
        std::vector<LedgerRect> writes;
        bool skip;
        std::vector<size_t> dropped; // by each write
        int64_t covered;             // what the entry counts at the end, when it stays
    };
    const Case cases[] = {
        {"two writes of 30 % each drop it at the second", {}, {thirty, nextThirty}, false, {0, 1}, 0},
        {"a write over it twice counts twice", {}, {thirty, thirty}, false, {0, 1}, 0},
        {"a write of 30 % only adds its area", {}, {thirty}, false, {0}, 3000},
        {"a write beside it adds nothing", {}, {{100, 0, 200, 100}}, false, {0}, 0},
        {"over the frame being drawn it is never dropped", {50, 50, 60, 60}, {held}, false, {0}, 0},
        {"skipped writes count nothing", {}, {held}, true, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLedger::Held list;
        list.lastNoted = c.drawing;
        list.note(held, 1);
        std::vector<LedgerRect> removed;
        for (size_t i = 0; i < c.writes.size(); ++i)
            EXPECT_EQ(list.dropOverwritten(c.writes[i], c.skip, &removed), c.dropped[i]) << i;
        const bool gone = c.dropped.back() == 1;
        EXPECT_EQ(list.entries.empty(), gone);
        EXPECT_EQ(removed, gone ? std::vector<LedgerRect>{held} : std::vector<LedgerRect>{});
        if (!gone) {
            EXPECT_EQ(list.entries[0].covered, c.covered);
        }
    }
}

TEST(FrameLedgerTest, OpenedFramesAndWholeCopies)
{
    const LedgerRect a{0, 0, 320, 240};
    const LedgerRect b{320, 0, 640, 240};
    FrameLedger ledger;
    ledger.open(a, true, true, 10);
    EXPECT_EQ(ledger.currentPicture, 1u);
    EXPECT_EQ(ledger.currentWorld, 1u);
    ledger.open(b, true, false, 11); // an overlay drawn over the console's picture
    EXPECT_EQ(ledger.currentPicture, 2u);
    EXPECT_EQ(ledger.currentWorld, 0u);
    EXPECT_EQ(ledger.worlds.idFor(b), 0u);
    ledger.open(a, false, false, 12); // draws neither: no id, nothing dropped
    EXPECT_EQ(ledger.newest, 2u);
    EXPECT_EQ(ledger.pictures.idFor(a), 1u);
    EXPECT_EQ(ledger.pictures.lastNoted, a);
    EXPECT_EQ(ledger.newestRect, a);

    struct Case {
        const char* name;
        LedgerRect from, to;
        bool recorded;
    };
    const Case refused[] = {
        {"rectangles that overlap", a, {100, 0, 420, 240}, false},
        {"sizes that differ", a, {320, 0, 600, 240}, false},
        {"a source that is no whole held picture", {0, 0, 160, 120}, {320, 0, 480, 120}, false},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ledger.copyWhole(c.from, c.to, 13), 0u);
    }
    EXPECT_EQ(ledger.counts.copiedWhole, 0u);

    // The copy of the picture whose world is held gives the destination the same world.
    EXPECT_EQ(ledger.copyWhole(a, b, 13), 3u);
    EXPECT_EQ(ledger.pictures.idFor(b), 3u);
    EXPECT_EQ(ledger.worlds.idFor(b), 1u);
    const FrameLedger::Frame& copy = ledger.frames.back();
    EXPECT_EQ(copy.copiedFrom, 1u);
    EXPECT_EQ(copy.hostFrame, 13u);
    EXPECT_TRUE(copy.hasPicture);
    EXPECT_FALSE(copy.hasWorld);
    EXPECT_EQ(ledger.counts.opened, 3u);
    EXPECT_EQ(ledger.counts.copiedWhole, 1u);

    // Eight frames are kept; a clear empties the lists but keeps frames and ids.
    for (int i = 0; i < 8; ++i)
        ledger.open(a, true, false, 20 + uint64_t(i));
    EXPECT_EQ(ledger.frames.size(), FrameLedger::kFrameLimit);
    EXPECT_EQ(ledger.frames.front().id, 4u);
    ledger.clear();
    EXPECT_TRUE(ledger.pictures.entries.empty());
    EXPECT_TRUE(ledger.worlds.entries.empty());
    EXPECT_EQ(ledger.currentPicture, 0u);
    EXPECT_EQ(ledger.newest, 11u);
    EXPECT_EQ(ledger.frames.size(), FrameLedger::kFrameLimit);
    EXPECT_EQ(ledger.counts.clears, 1u);
}

} // namespace
} // namespace qv
