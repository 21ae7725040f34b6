// The classic renderer on a real X display: video memory shown in an SDL window on an
// Xvfb server of the test's own, and a screenshot of it taken from the server.
#include "app/classic_renderer.h"

#include "app/frame_input.h"
#include "app/host_window.h"
#include "platform/window_sdl.h"
#include "vram_pattern.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "xvfb_server.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace qv {
namespace {

TEST(ClassicRendererDisplayTest, VideoMemoryShowsInARealWindow)
{
    test::Xvfb server;
    std::string reason;
    ASSERT_TRUE(server.start(reason)) << reason;
    setenv("DISPLAY", server.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    {
        Gpu gpu;
        test::drawPattern(gpu);
        plat::SdlWindow sdl;
        HostWindow host;
        ASSERT_TRUE(host.create(sdl, 640, 480, "Quillore", reason)) << reason;
        host.show();
        ClassicRenderer renderer;
        ASSERT_TRUE(renderer.start(&sdl, reason)) << reason;
        FrameInput frame;
        frame.gpu = &gpu;
        renderer.takeFrame(frame);

        int32_t width = 0, height = 0;
        sdl.clientSize(width, height);
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        const plat::Rect r = sdl.rect();
        const plat::Rect border = sdl.frameForClient(0, 0, sdl.style(), 96);
        // Each console pixel becomes a 2 x 2 block of the window.
        std::vector<uint32_t> expected(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                expected[size_t(y * width + x)] = test::patternXrgb(uint32_t(x / 2), uint32_t(y / 2));

        // The server shows the picture once it has taken the window's map and the picture.
        std::vector<uint32_t> shot;
        for (int attempt = 0; attempt < 40 && shot != expected; ++attempt) {
            host.pumpMessages();
            renderer.present({});
            ASSERT_TRUE(test::grabScreen(server.name(), r.left - border.left, r.top - border.top, width, height, shot));
            if (shot != expected) usleep(25000);
        }
        size_t wrong = 0;
        for (size_t i = 0; i < shot.size(); ++i)
            if (shot[i] != expected[i]) ++wrong;
        EXPECT_EQ(wrong, 0u) << "pixels of the screenshot that differ from video memory";
    }
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace qv
