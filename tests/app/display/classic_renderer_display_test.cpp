// The classic renderer on a real X display: video memory shown in an SDL window on an
// Xvfb server of the test's own, and a screenshot of it taken from the server.
#include "render/display/classic_renderer.h"

#include "render/display/vram_pattern.h"
#include "render/frame_input.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "app/real_window.h"

#include <string>
#include <vector>

namespace qv {
namespace {

TEST(ClassicRendererDisplayTest, VideoMemoryShowsInARealWindow)
{
    test::RealWindow window;
    std::string reason;
    ASSERT_TRUE(window.open(640, 480, reason)) << reason;
    Gpu gpu;
    test::drawPattern(gpu);
    ClassicRenderer renderer;
    ASSERT_TRUE(renderer.start(&window.sdl, reason)) << reason;
    FrameInput frame;
    frame.gpu = &gpu;
    renderer.takeFrame(frame);

    int32_t width = 0, height = 0;
    window.sdl.clientSize(width, height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    // Each console pixel becomes a 2 x 2 block of the window.
    std::vector<uint32_t> expected(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            expected[size_t(y * width + x)] = test::patternXrgb(uint32_t(x / 2), uint32_t(y / 2));
    EXPECT_EQ(window.wrongPixels(renderer, expected), 0u) << "pixels of the screenshot that differ from video memory";
}

} // namespace
} // namespace qv
