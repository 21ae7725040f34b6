// The demo title's disc run in a real SDL window with the classic renderer, on an Xvfb
// server of the test's own, and a screenshot of its picture taken from the server.
#include "app/classic_renderer.h"

#include "app/frame_input.h"
#include "app/host_window.h"
#include "console/demo_console.h"
#include "platform/window_sdl.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "xvfb_server.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace qv {
namespace {

TEST(DemoWindowTest, DemoDiscRunsInARealWindowWithTheClassicRenderer)
{
    test::Xvfb server;
    std::string reason;
    ASSERT_TRUE(server.start(reason)) << reason;
    setenv("DISPLAY", server.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    {
        test::DemoConsole console;
        ASSERT_TRUE(console.boot(reason)) << reason;
        plat::SdlWindow sdl;
        HostWindow host;
        ASSERT_TRUE(host.create(sdl, 640, 480, "Quillore", reason)) << reason;
        host.show();
        ClassicRenderer renderer;
        ASSERT_TRUE(renderer.start(&sdl, reason)) << reason;
        FrameInput frame;
        frame.gpu = &console.sys.gpu;
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
            frame.frame = console.sys.frameCounter;
            renderer.takeFrame(frame);
            host.pumpMessages();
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
            << "the demo has drawn its cube";

        int32_t width = 0, height = 0;
        sdl.clientSize(width, height);
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        // Each console pixel becomes a 2 x 2 block of the window.
        std::vector<uint32_t> expected(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                expected[size_t(y * width + x)] = picture[size_t(y / 2) * 320 + size_t(x / 2)];
        const plat::Rect r = sdl.rect();
        const plat::Rect border = sdl.frameForClient(0, 0, sdl.style(), 96);
        std::vector<uint32_t> shot;
        for (int attempt = 0; attempt < 40 && shot != expected; ++attempt) {
            host.pumpMessages();
            renderer.present({});
            ASSERT_TRUE(test::grabScreen(server.name(), r.left - border.left, r.top - border.top, width, height, shot));
            if (shot != expected) usleep(25000);
        }
        const size_t wrong = size_t(std::inner_product(shot.begin(), shot.end(), expected.begin(), size_t(0),
                                                        std::plus<>(), std::not_equal_to<>()));
        EXPECT_EQ(wrong, 0u) << "pixels of the screenshot that differ from the demo's picture";
    }
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace qv
