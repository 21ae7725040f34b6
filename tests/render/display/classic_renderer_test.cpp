#include "render/display/classic_renderer.h"

#include "platform/window_fake.h"
#include "render/frame_input.h"
#include "vram_pattern.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct ClassicCase {
    int32_t clientWidth;
    int32_t clientHeight;
    int32_t scale;
    int32_t top; // the picture's first row; rows above and below it are black bands
};

class ClassicRendererTest : public ::testing::TestWithParam<ClassicCase> {};

TEST_P(ClassicRendererTest, StretchesAtAWholeScaleBetweenBlackBands)
{
    const ClassicCase c = GetParam();
    Gpu gpu;
    test::drawPattern(gpu);
    plat::FakeWindow window;
    window.clientWidth = c.clientWidth;
    window.clientHeight = c.clientHeight;
    ClassicRenderer renderer;
    std::string reason;
    ASSERT_TRUE(renderer.start(&window, reason));
    FrameInput frame;
    frame.gpu = &gpu;
    renderer.takeFrame(frame);
    renderer.present({});
    ASSERT_EQ(window.presents, 1u);
    const plat::Surface& shown = window.shownPicture;
    ASSERT_EQ(shown.width(), c.clientWidth);
    ASSERT_EQ(shown.height(), c.clientHeight);
    const int32_t bottom = c.top + 240 * c.scale;
    for (int32_t y = 0; y < c.clientHeight; ++y)
        for (int32_t x = 0; x < c.clientWidth; ++x) {
            uint32_t expect = 0xFF000000u;
            if (y >= c.top && y < bottom)
                expect |= test::patternXrgb(uint32_t(x * 320 / c.clientWidth), uint32_t((y - c.top) / c.scale));
            ASSERT_EQ(shown.pixel(x, y), expect) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Clients, ClassicRendererTest,
                         ::testing::Values(ClassicCase{640, 700, 2, 110}, ClassicCase{500, 200, 1, -20},
                                           ClassicCase{320, 240, 1, 0}, ClassicCase{1000, 750, 3, 15}));

TEST(ClassicRendererTest, ShowsNothingWithoutAWindowOrAPicture)
{
    ClassicRenderer renderer;
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(renderer.readPicture(pixels, width, height));
    plat::FakeWindow window;
    window.clientWidth = 640;
    window.clientHeight = 480;
    std::string reason;
    ASSERT_TRUE(renderer.start(&window, reason)) << reason;
    renderer.present({});
    EXPECT_EQ(window.presents, 0u);

    Gpu gpu;
    test::drawPattern(gpu);
    FrameInput frame;
    frame.gpu = &gpu;
    renderer.takeFrame(frame);
    ASSERT_TRUE(renderer.readPicture(pixels, width, height));
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    EXPECT_EQ(pixels[5], test::patternXrgb(5, 0));
    EXPECT_EQ(renderer.info(""), "no information\n");
    EXPECT_STREQ(renderer.name(), "classic");
    EXPECT_FALSE(renderer.drawsScene());
}

} // namespace
} // namespace qv
