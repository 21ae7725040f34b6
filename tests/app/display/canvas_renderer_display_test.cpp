// The canvas renderer on a real X display: the raster scaled into the pixels of an SDL
// window on an Xvfb server of the test's own, and a screenshot of it taken from the server.
#include "render/display/canvas_renderer.h"

#include "render/display/vram_pattern.h"
#include "render/frame_input.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "app/real_window.h"

#include <string>
#include <vector>

namespace qv {
namespace {

struct IntegerScaling final : CanvasOptions {
    std::string scaling() const override { return "integer"; }
};

// The window's sizes and where the twice-scaled raster lands in them; the rest is black.
struct Placing {
    int32_t width;
    int32_t height;
    int32_t left;
    int32_t top;
};

class CanvasRendererDisplayTest : public testing::TestWithParam<Placing> {};

TEST_P(CanvasRendererDisplayTest, TheScaledRasterShowsInARealWindow)
{
    const Placing placing = GetParam();
    test::RealWindow window;
    std::string reason;
    ASSERT_TRUE(window.open(placing.width, placing.height, reason)) << reason;
    Gpu gpu;
    test::drawPattern(gpu);
    CanvasRenderer renderer(std::make_unique<IntegerScaling>());
    ASSERT_TRUE(renderer.start(&window.sdl, reason)) << reason;
    FrameInput frame;
    frame.gpu = &gpu;
    renderer.takeFrame(frame);

    int32_t width = 0, height = 0;
    window.sdl.clientSize(width, height);
    ASSERT_EQ(width, placing.width);
    ASSERT_EQ(height, placing.height);
    std::vector<uint32_t> expected(size_t(width) * size_t(height), 0);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            expected[size_t((placing.top + y) * width + placing.left + x)] = test::patternXrgb(uint32_t(x / 2),
                                                                                               uint32_t(y / 2));
    EXPECT_EQ(window.wrongPixels(renderer, expected), 0u) << "pixels of the screenshot that differ from the raster";
}

INSTANTIATE_TEST_SUITE_P(Windows, CanvasRendererDisplayTest,
                         testing::Values(Placing{640, 480, 0, 0}, Placing{800, 600, 80, 60}));

} // namespace
} // namespace qv
