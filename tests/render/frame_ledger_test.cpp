// The frame ledger: which held picture a displayed rectangle shows.
#include "render/frame_ledger.h"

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
        {"held smaller, its frame", {{band, 5}}, {{5, band, true}}, display, 5},
        {"its frame drew no picture", {{band, 5}}, {{5, band, false}}, display, 0},
        {"frame of other columns", {{{8, 16, 320, 224}, 5}}, {{5, {8, 16, 320, 224}, true}}, display, 0},
        {"covered by a newer picture",
         {{{0, 16, 320, 120}, 6}},
         {{5, band, true}, {6, {0, 16, 320, 120}, true}},
         display,
         6},
        {"frame whose picture was replaced", {{band, 9}}, {{5, band, true}}, display, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLedger ledger;
        ledger.pictures.entries = c.held;
        ledger.frames = c.frames;
        EXPECT_EQ(ledger.pictureFor(c.asked), c.id);
    }
}

} // namespace
} // namespace qv
