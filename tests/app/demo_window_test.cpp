// The demo title's disc run in a real SDL window with the classic renderer, on an Xvfb
// server of the test's own, and a screenshot of its picture taken from the server.
#include "render/classic_renderer.h"

#include "console/guest_console.h"
#include "render/frame_input.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "real_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv {
namespace {

TEST(DemoWindowTest, DemoDiscRunsInARealWindowWithTheClassicRenderer)
{
    test::RealWindow window;
    std::string reason;
    ASSERT_TRUE(window.open(640, 480, reason)) << reason;
    test::GuestConsole console;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    ClassicRenderer renderer;
    ASSERT_TRUE(renderer.start(&window.sdl, reason)) << reason;
    FrameInput frame;
    frame.gpu = &console.sys.gpu;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        frame.frame = console.sys.frameCounter;
        renderer.takeFrame(frame);
        window.host.pumpMessages();
        renderer.present({});
    }

    std::vector<uint32_t> picture;
    uint32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    console.sys.gpu.displayToXrgb(picture, pictureWidth, pictureHeight);
    ASSERT_EQ(pictureWidth, 320u);
    ASSERT_EQ(pictureHeight, 240);
    const uint32_t background = picture[0];
    ASSERT_GT(std::count_if(picture.begin(), picture.end(), [&](uint32_t p) { return p != background; }), 5000)
        << "the demo has drawn its intro movie";
    // Each console pixel becomes a 2 x 2 block of the 640 x 480 window.
    std::vector<uint32_t> expected(640 * 480);
    for (size_t y = 0; y < 480; ++y)
        for (size_t x = 0; x < 640; ++x)
            expected[y * 640 + x] = picture[(y / 2) * 320 + x / 2];
    EXPECT_EQ(window.wrongPixels(renderer, expected), 0u)
        << "pixels of the screenshot that differ from the demo's picture";
}

} // namespace
} // namespace qv
