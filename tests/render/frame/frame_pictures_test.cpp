// The frame pictures' two slots: which slot a rectangle shows, eviction and the picture plan.
#include "render/frame/frame_pictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

const LedgerRect kLeft{0, 0, 320, 240};
const LedgerRect kRight{320, 0, 640, 240};

// Two slots holding the current pictures of two frames.
struct TwoPictures {
    TwoPictures(uint64_t stamp0, uint64_t stamp1)
    {
        ledger.pictures.note(kLeft, 1);
        ledger.pictures.note(kRight, 2);
        pictures.slots[0] = {kLeft, {}, stamp0};
        pictures.slots[1] = {kRight, {}, stamp1};
        pictures.setSlot(1, 0);
        pictures.setSlot(2, 1);
    }
    FrameLedger ledger;
    FramePictures pictures{&ledger};
};

TEST(FramePicturesTest, FreeSlotEvictsTheOlderPicture)
{
    struct Case {
        const char* name;
        uint64_t stamps[2];
        int keep;
        int victim;
        uint64_t evictedId;
    };
    const Case cases[] = {
        {"stamps 10 and 12 evict slot 0", {10, 12}, -1, 0, 1},
        {"equal stamps evict slot 0", {12, 12}, -1, 0, 1},
        {"stamps 12 and 10 evict slot 1", {12, 10}, -1, 1, 2},
        {"slot 0 left alone", {10, 12}, 0, 1, 2},
        {"slot 1 left alone", {12, 10}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPictures two(c.stamps[0], c.stamps[1]);
        EXPECT_EQ(two.pictures.freeSlot(c.keep), c.victim);
        EXPECT_EQ(two.pictures.evicted, (std::vector<std::pair<uint64_t, uint8_t>>{{c.evictedId, 1}}));
        EXPECT_EQ(two.pictures.slotOf.size(), 1u);
        EXPECT_EQ(two.pictures.findPicture(two.pictures.slots[size_t(c.victim)].rect), -1);
        EXPECT_EQ(two.pictures.counts.evicted, 1u);
    }

    // A slot whose picture another frame replaced is free, with nothing evicted.
    TwoPictures two(10, 12);
    two.ledger.pictures.note(kLeft, 3);
    EXPECT_EQ(two.pictures.freeSlot(-1), 0);
    EXPECT_TRUE(two.pictures.evicted.empty());
    // Without a ledger every slot is free.
    FramePictures alone;
    EXPECT_EQ(alone.freeSlot(0), 1);
    EXPECT_EQ(alone.findPicture(kLeft), -1);
    EXPECT_EQ(alone.classifyRect(kLeft), -1);
}

TEST(FramePicturesTest, ClassifyRectPrefersTheExactPictureThenTheNewerRows)
{
    const LedgerRect display{0, 0, 320, 240};
    const LedgerRect upper{0, 16, 320, 120};
    const LedgerRect lower{0, 120, 320, 224};
    struct Case {
        const char* name;
        LedgerRect rects[2];
        uint64_t stamps[2];
        int slot;
    };
    const Case cases[] = {
        {"the exact picture", {upper, display}, {20, 10}, 1},
        {"both drawn for part of the rows: the newer", {upper, lower}, {10, 20}, 1},
        {"both drawn for part of the rows, equal stamps", {upper, lower}, {20, 20}, 0},
        {"one drawn for part of the rows", {upper, {0, 300, 320, 400}}, {10, 20}, 0},
        {"other columns", {{8, 16, 320, 120}, {0, 120, 300, 224}}, {10, 20}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLedger ledger;
        FramePictures pictures{&ledger};
        for (int k = 0; k < 2; ++k) {
            ledger.pictures.note(c.rects[k], uint64_t(k + 1));
            pictures.slots[size_t(k)] = {c.rects[k], {}, c.stamps[k]};
            pictures.setSlot(uint64_t(k + 1), k);
        }
        EXPECT_EQ(pictures.classifyRect(display), c.slot);
    }
}

TEST(FramePicturesTest, SlotPairsKeepTheNewestEight)
{
    FramePictures pictures;
    pictures.setSlot(0, 1);
    EXPECT_TRUE(pictures.slotOf.empty());
    for (uint64_t id = 1; id <= 9; ++id)
        pictures.setSlot(id, int32_t(id % 2));
    pictures.setSlot(5, 0);
    ASSERT_EQ(pictures.slotOf.size(), FramePictures::kPairLimit);
    EXPECT_EQ(pictures.slotOf.front().first, 2u);
    EXPECT_EQ(pictures.slotOf[3], (std::pair<uint64_t, int32_t>{5, 0}));
}

TEST(FramePicturesTest, PlanPictureGrantsTheAskAndMakesItsMap)
{
    PictureRequest request;
    request.modern = true;
    request.ask = true;
    request.rect = kLeft;
    request.width = 1600;
    request.height = 960;
    request.scale = 2;

    struct Case {
        const char* name;
        bool asked;
        float factor;
        bool widened;
    };
    for (const Case& c : {Case{"a factor of 1.0001 keeps the plain map", true, 1.0001f, false},
                          Case{"a factor of 1.25 widens it", true, 1.25f, true},
                          Case{"not asked: the plain map at the internal scale", false, 1.25f, false}}) {
        SCOPED_TRACE(c.name);
        FramePictures pictures;
        PictureAsk ask;
        ask.asked = c.asked;
        ask.widthFactor = c.factor;
        const PicturePlan plan = pictures.planPicture(request, ask);
        EXPECT_TRUE(plan.hasPicture);
        EXPECT_EQ(plan.granted, c.asked);
        EXPECT_EQ(ask.granted, c.asked);
        EXPECT_EQ(plan.width, c.asked ? 1600u : 640u);
        const DisplayMap& map = plan.map;
        if (c.widened) {
            EXPECT_EQ(map.originX, -40.0f);
            EXPECT_EQ(map.width, 400.0f);
            EXPECT_EQ(map.scaleX, 4.0f);
            EXPECT_EQ(map.scaleY, 4.0f);
            EXPECT_EQ(map.spanLeft, 0.0f);
            EXPECT_EQ(map.spanRight, 320.0f);
            EXPECT_EQ(map.targetWidth, 1600u);
        } else {
            EXPECT_EQ(map.scaleX, 2.0f);
            EXPECT_EQ(map.targetWidth, 640u);
            EXPECT_EQ(map.targetHeight, 480u);
            EXPECT_EQ(map.spanRight, 0.0f);
        }
        EXPECT_EQ(ask.reason, c.asked ? "" : "the host does not ask");
        EXPECT_EQ(ask.grantedFrames, c.asked ? 1u : 0u);
    }

    struct Refusal {
        const char* name;
        bool ask;
        bool modern;
        LedgerRect rect;
        const char* reason;
        uint64_t refusals;
        bool hasPicture;
    };
    const Refusal refusals[] = {
        {"the frame asks nothing", false, true, kLeft, "the frame draws no picture of its own", 0, false},
        {"neither world", true, false, kLeft,
         "neither the advanced world in linear light nor the modern world over the stage's tiles or on a stage with "
         "no ground",
         1, false},
        {"an empty rectangle", true, true, {0, 0, 0, 240}, "no picture to draw it into", 1, false},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        FramePictures pictures;
        PictureAsk ask;
        ask.asked = true;
        PictureRequest refused = request;
        refused.ask = r.ask;
        refused.modern = r.modern;
        refused.rect = r.rect;
        const PicturePlan plan = pictures.planPicture(refused, ask);
        EXPECT_EQ(plan.hasPicture, r.hasPicture);
        EXPECT_FALSE(plan.granted);
        EXPECT_FALSE(ask.granted);
        EXPECT_EQ(ask.reason, r.reason);
        EXPECT_EQ(ask.refusals, r.refusals);
        EXPECT_EQ(ask.grantedFrames, 0u);
    }
}

TEST(FramePicturesTest, AFrameWithoutWorldContinuesTheHeldPicture)
{
    TwoPictures two(10, 12);
    DisplayMap& map = two.pictures.slots[1].map;
    map.targetWidth = 1600;
    map.targetHeight = 960;
    map.spanLeft = 320;
    map.spanRight = 640;
    PictureRequest request;
    request.continues = true;
    request.rect = kRight;
    PictureAsk ask;
    const PicturePlan plan = two.pictures.planPicture(request, ask);
    EXPECT_TRUE(plan.continues);
    EXPECT_TRUE(plan.granted);
    EXPECT_EQ(plan.slot, 1);
    EXPECT_EQ(plan.width, 1600u);
    EXPECT_EQ(plan.height, 960u);

    request.rect = {320, 0, 640, 200};
    EXPECT_FALSE(two.pictures.planPicture(request, ask).hasPicture);
}

} // namespace
} // namespace qv
