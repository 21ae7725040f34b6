#include "render/frame_pictures.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A backend that copies slots when let, and says what it was asked.
struct FakeBackend : FramePictures::Backend {
    bool pendingWork() const override { return pending; }
    bool copyPictureSlot(int source, int target, std::string& reason) override
    {
        asked.push_back({source, target});
        if (!copies)
            reason = "the device would not copy the picture";
        return copies;
    }
    bool pending = false;
    bool copies = true;
    std::vector<std::pair<int, int>> asked;
};

const LedgerRect kShown{0, 0, 320, 240};
const LedgerRect kSpare{0, 256, 320, 496};

// A 320 x 240 picture drawn for the shown rectangle in slot 0, the spare region known too,
// and an upload pending below the shown picture.
FramePictures shownPicture()
{
    FramePictures pictures;
    FramePictures::Picture& picture = pictures.slots[0];
    picture.rect = kShown;
    picture.sizes[0] = 320;
    picture.sizes[1] = 240;
    picture.pixels[0] = 320;
    picture.pixels[1] = 240;
    picture.spanStart = 10;
    picture.spanEnd = 20;
    picture.frame = 1;
    pictures.ledger.records.push_back({kShown, 5, 0});
    pictures.pictureMap.set(5, 0);
    pictures.pictureMap.regions.add(kShown, 5);
    pictures.pictureMap.regions.add(kSpare, 7);
    pictures.pictureMap.setRecord(5, {{{1, 2}, {3, 4}}});
    pictures.pendingUploads.add({0, 240, 320, 512}, 1);
    return pictures;
}

TEST(FramePicturesTest, ACopyOfTheShownPictureMovesItToTheOtherSlot)
{
    FramePictures pictures = shownPicture();
    FakeBackend backend;
    std::string reason;
    ASSERT_TRUE(pictures.followCopy(kShown, kSpare, 3, backend, reason));
    EXPECT_EQ(backend.asked, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(pictures.findPicture(kSpare), 1);
    EXPECT_EQ(pictures.findPicture(kShown), 0);
    const FramePictures::Picture& moved = pictures.slots[1];
    EXPECT_EQ(moved.rect, kSpare);
    EXPECT_EQ(moved.originX, 0.0f);
    EXPECT_EQ(moved.originY, 256.0f);
    EXPECT_EQ(moved.offsetY, 0.0f);
    EXPECT_EQ(moved.spanStart, 10.0f);
    EXPECT_EQ(moved.frame, 3u);
    EXPECT_EQ(pictures.moves, 1u);
    const uint64_t made = pictures.pictureMap.regions.find(kSpare);
    EXPECT_NE(made, 7u);
    ASSERT_TRUE(pictures.pictureMap.record(made));
    EXPECT_EQ((*pictures.pictureMap.record(made))[1], (ModelPictureMap::Pair{3, 4}));
    EXPECT_EQ(pictures.keyValues, (std::vector<ModelPictureMap::Pair>{{made, 5}}));
    ASSERT_EQ(pictures.pendingUploads.rects.size(), 2u);
    EXPECT_EQ(pictures.pendingUploads.rects[0].rect, (LedgerRect{0, 240, 320, 256}));
    EXPECT_EQ(pictures.pendingUploads.rects[1].rect, (LedgerRect{0, 496, 320, 512}));
}

TEST(FramePicturesTest, APictureNotWholeInItsPixelsMovesByItsOffsets)
{
    FramePictures pictures = shownPicture();
    pictures.slots[0].scales[0] = 2;
    pictures.slots[0].scales[1] = 2;
    FakeBackend backend;
    std::string reason;
    ASSERT_TRUE(pictures.followCopy(kShown, kSpare, 3, backend, reason));
    EXPECT_EQ(pictures.slots[1].originY, 0.0f);
    EXPECT_EQ(pictures.slots[1].offsetY, 512.0f);
}

TEST(FramePicturesTest, CopiesItCannotFollowChangeNothing)
{
    struct Case {
        const char* what;
        LedgerRect source, destination;
        bool pending;
        int32_t pendingIndex;
        bool copies;
        bool asked;
    };
    const Case cases[] = {
        {"a source that is not a picture's rectangle", {0, 0, 160, 120}, {0, 256, 160, 376}, false, -1, true, false},
        {"a destination over the source", kShown, {0, 100, 320, 340}, false, -1, true, false},
        {"a destination no region knows", kShown, {320, 0, 640, 240}, false, -1, true, false},
        {"the backend's work pending", kShown, kSpare, true, -1, true, false},
        {"a picture pending", kShown, kSpare, false, 0, true, false},
        {"the backend's copy failing", kShown, kSpare, false, -1, false, true},
    };
    for (const Case& c : cases) {
        FramePictures pictures = shownPicture();
        pictures.pendingIndex = c.pendingIndex;
        FakeBackend backend;
        backend.pending = c.pending;
        backend.copies = c.copies;
        std::string reason;
        EXPECT_FALSE(pictures.followCopy(c.source, c.destination, 3, backend, reason)) << c.what;
        EXPECT_EQ(!backend.asked.empty(), c.asked) << c.what;
        EXPECT_EQ(reason.empty(), !c.asked) << c.what;
        EXPECT_EQ(pictures.moves, 0u) << c.what;
        EXPECT_EQ(pictures.findPicture(kSpare), -1) << c.what;
        EXPECT_EQ(pictures.pictureMap.regions.find(kSpare), 7u) << c.what;
        EXPECT_TRUE(pictures.keyValues.empty()) << c.what;
        EXPECT_EQ(pictures.pendingUploads.rects.size(), 1u) << c.what;
        EXPECT_EQ(pictures.pendingUploads.rects[0].rect, (LedgerRect{0, 240, 320, 512})) << c.what;
    }
}

TEST(FramePicturesTest, AfterNineMovesTheEightNewestKeysKeepTheirValues)
{
    FramePictures pictures = shownPicture();
    FakeBackend backend;
    std::string reason;
    std::vector<uint64_t> made;
    LedgerRect from = kShown, to = kSpare;
    for (int move = 0; move < 9; ++move) {
        ASSERT_TRUE(pictures.followCopy(from, to, uint64_t(move), backend, reason)) << move;
        made.push_back(pictures.pictureMap.regions.find(to));
        // The frame the picture left is over: only the newest ledger frame stays.
        pictures.ledger.records.erase(pictures.ledger.records.begin(), pictures.ledger.records.end() - 1);
        std::swap(from, to);
    }
    ASSERT_EQ(pictures.keyValues.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(pictures.keyValues[i].first, made[i + 1]);
    EXPECT_EQ(pictures.pictureMap.history.size(), ModelPictureMap::kHistory);
}

TEST(FramePicturesTest, RectSetsSplitAroundWhatIsSubtracted)
{
    RectSet set;
    set.add({0, 0, 10, 10}, 1);
    set.add({20, 0, 30, 10}, 2);
    set.subtract({4, 4, 6, 12});
    std::vector<LedgerRect> left;
    for (const RectKeyList::Record& r : set.rects)
        left.push_back(r.rect);
    EXPECT_EQ(left, (std::vector<LedgerRect>{{0, 0, 10, 4}, {0, 4, 4, 10}, {6, 4, 10, 10}, {20, 0, 30, 10}}));
    EXPECT_EQ(set.find({0, 0, 10, 4}), 1u);
    EXPECT_EQ(set.find({4, 4, 6, 6}), 0u);

    RectKeyList list;
    list.records = {{{0, 0, 10, 10}, 1, 0}, {{0, 0, 5, 5}, 2, 0}};
    EXPECT_EQ(list.findKey({1, 1, 2, 2}), 2u);
    EXPECT_EQ(list.findKey({6, 6, 8, 8}), 1u);
    EXPECT_FALSE(list.findKey({8, 8, 12, 12}));
}

} // namespace
} // namespace qv
