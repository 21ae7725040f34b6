// Picking the title's picture: when the title is asked at all, which candidate is chosen,
// what is listed, and where the chosen picture lies in video memory.
#include "render/frame/pick_title_picture.h"

#include "console/vram.h"
#include "core/title_module.h"
#include "core/vram_rect.h"
#include "render/frame/hash_vram_rect.h"
#include "render/frame/title_picture_record.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace qv {
namespace {

// Offers its rectangles and accepts the hashes it is told to, noting what it was asked.
class PictureTitle final : public TitleModule {
public:
    void titlePictureRects(std::vector<VramRect>& rects, uint32_t displayX, uint32_t displayY) override
    {
        ++asks;
        askedOrigin = {displayX, displayY};
        rects = offered;
    }
    bool acceptsTitlePicture(uint64_t hash) override
    {
        judged.push_back(hash);
        return accept(hash);
    }

    std::vector<VramRect> offered;
    std::function<bool(uint64_t)> accept = [](uint64_t) { return true; };
    int asks = 0;
    std::array<uint32_t, 2> askedOrigin{};
    std::vector<uint64_t> judged;
};

class PickTitlePictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        record.title = &title;
        record.titleEnabled = true;
        record.pictureFlags = {true, true};
    }

    // Lights the rectangle of video memory.
    void light(uint32_t x0, uint32_t y0, uint32_t width, uint32_t height)
    {
        for (uint32_t y = y0; y < y0 + height; ++y)
            for (uint32_t x = x0; x < x0 + width; ++x)
                vram.at(x, y) = 0x7FFF;
    }

    void pick(uint32_t x = 0, uint32_t y = 0, bool colour24 = false)
    {
        pickTitlePicture(record, &vram, x, y, 320, 240, colour24);
    }

    Vram vram;
    PictureTitle title;
    TitlePictureRecord record;
};

TEST_F(PickTitlePictureTest, NothingIsAskedUnlessEverythingIsThere)
{
    struct Case {
        const char* name;
        std::function<void(TitlePictureRecord&)> change;
        bool memory;
    };
    const Case cases[] = {
        {"no video memory", [](TitlePictureRecord&) {}, false},
        {"no title module", [](TitlePictureRecord& r) { r.title = nullptr; }, true},
        {"the title module not enabled", [](TitlePictureRecord& r) { r.titleEnabled = false; }, true},
        {"the first picture flag clear", [](TitlePictureRecord& r) { r.pictureFlags[0] = false; }, true},
        {"the second picture flag clear", [](TitlePictureRecord& r) { r.pictureFlags[1] = false; }, true},
    };
    light(0, 0, 8, 8);
    title.offered = {{0, 0, 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        title.asks = 0;
        // What an earlier frame picked is forgotten all the same.
        record.hash = 5;
        record.rect = {1, 1, 1, 1};
        record.displayRect = {1, 1, 2, 2};
        record.candidates = {{{1, 1, 1, 1}, 5}};
        record.choices = 3;
        c.change(record);
        pickTitlePicture(record, c.memory ? &vram : nullptr, 0, 0, 320, 240, false);
        EXPECT_EQ(title.asks, 0);
        EXPECT_EQ(record.hash, 0u);
        EXPECT_EQ(record.rect, VramRect{});
        EXPECT_EQ(record.displayRect, (std::array<int32_t, 4>{}));
        EXPECT_TRUE(record.candidates.empty());
        EXPECT_EQ(record.choices, 3u);
    }
}

TEST_F(PickTitlePictureTest, NoCandidatesLeaveTheChoiceEmpty)
{
    light(0, 0, 8, 8);
    pick(16, 32);
    EXPECT_EQ(title.asks, 1);
    EXPECT_EQ(title.askedOrigin, (std::array<uint32_t, 2>{16, 32}));
    EXPECT_TRUE(record.candidates.empty());
    EXPECT_EQ(record.hash, 0u);
    EXPECT_EQ(record.choices, 0u);
}

TEST_F(PickTitlePictureTest, ABlackCandidateIsListedButNeverChosen)
{
    light(8, 0, 4, 4);
    title.offered = {{0, 0, 4, 4}, {8, 0, 4, 4}};
    pick();
    ASSERT_EQ(record.candidates.size(), 2u);
    EXPECT_EQ(record.candidates[0].rect, (VramRect{0, 0, 4, 4}));
    EXPECT_EQ(record.candidates[0].hash, 0u);
    EXPECT_NE(record.candidates[1].hash, 0u);
    // The title that accepts anything is never asked about the black one.
    EXPECT_EQ(title.judged, std::vector<uint64_t>{record.candidates[1].hash});
    EXPECT_EQ(record.rect, (VramRect{8, 0, 4, 4}));
    EXPECT_EQ(record.hash, record.candidates[1].hash);
    EXPECT_EQ(record.choices, 1u);
}

TEST_F(PickTitlePictureTest, TheFirstAcceptedCandidateIsChosenAndAllAreListed)
{
    // Three lit shapes of different sizes, so of different hashes.
    light(0, 0, 2, 2);
    light(8, 0, 3, 3);
    light(16, 0, 4, 4);
    title.offered = {{0, 0, 2, 2}, {8, 0, 3, 3}, {16, 0, 4, 4}};
    const uint64_t second = hashVramRect(&vram, 0, 0, 320, 240, false, {8, 0, 3, 3});
    const uint64_t third = hashVramRect(&vram, 0, 0, 320, 240, false, {16, 0, 4, 4});
    title.accept = [&](uint64_t hash) { return hash == second || hash == third; };
    pick();
    ASSERT_EQ(record.candidates.size(), 3u);
    EXPECT_EQ(record.candidates[2].hash, third);
    EXPECT_EQ(title.judged.size(), 2u); // nothing is asked once one is chosen
    EXPECT_EQ(record.hash, second);
    EXPECT_EQ(record.rect, (VramRect{8, 0, 3, 3}));
    EXPECT_EQ(record.displayRect, (std::array<int32_t, 4>{8, 0, 11, 3}));
    EXPECT_EQ(record.choices, 1u);

    // The next frame forgets it first; the count goes on.
    title.accept = [](uint64_t) { return false; };
    pick();
    EXPECT_EQ(record.hash, 0u);
    EXPECT_EQ(record.candidates.size(), 3u);
    title.accept = [](uint64_t) { return true; };
    pick();
    EXPECT_EQ(record.rect, (VramRect{0, 0, 2, 2}));
    EXPECT_EQ(record.choices, 2u);
}

TEST_F(PickTitlePictureTest, TheDisplayRectangleInBothModes)
{
    struct Case {
        const char* name;
        std::array<uint32_t, 2> origin;
        bool colour24;
        VramRect rect;
        std::array<int32_t, 4> displayRect;
    };
    const Case cases[] = {
        {"16-bit", {100, 20}, false, {3, 4, 5, 6}, {103, 24, 108, 30}},
        {"24-bit, odd x", {100, 20}, true, {3, 4, 5, 6}, {104, 24, 112, 30}},
        {"24-bit, even x", {0, 0}, true, {4, 0, 2, 1}, {6, 0, 9, 1}},
        {"24-bit, x 0", {64, 8}, true, {0, 0, 1, 1}, {64, 8, 66, 9}},
    };
    light(0, 0, 1024, 512);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        title.offered = {c.rect};
        pick(c.origin[0], c.origin[1], c.colour24);
        EXPECT_EQ(record.rect, c.rect);
        EXPECT_EQ(record.displayRect, c.displayRect);
    }
}

} // namespace
} // namespace qv
