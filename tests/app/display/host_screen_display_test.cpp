// The screens on a real X display: an Xvfb server of the test's own, an SDL window on it,
// and a screenshot taken from the server.
#include "app/display/host_screen.h"

#include "app/display/host_window.h"
#include "platform/text_ttf.h"
#include "platform/window_sdl.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "xvfb_server.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace qv {
namespace {

TEST(HostScreenDisplayTest, MessageScreenShowsOnARealWindow)
{
    test::Xvfb server;
    std::string reason;
    ASSERT_TRUE(server.start(reason)) << reason;
    setenv("DISPLAY", server.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    int32_t left = 0, top = 0, width = 0, height = 0;
    {
        plat::SdlWindow sdl;
        HostWindow host;
        ASSERT_TRUE(host.create(sdl, 640, 480, "Quillore", reason)) << reason;
        host.show();
        plat::TtfTextDrawer fonts;
        ASSERT_TRUE(fonts.start(reason)) << reason;
        HostScreen screen;
        screen.window = &sdl;
        screen.text = &fonts;
        screen.dirty = true;
        host.messageHook = [&](const plat::WindowMessage& m) { return screen.onMessage(m); };
        const auto keepGoing = [&] {
            host.pumpMessages();
            return host.open;
        };
        EXPECT_TRUE(screen.showMessage("The game can't start", "The disc image is not complete",
                                       "Press Esc or close the window to quit.", 0.5, keepGoing));
        const plat::Rect r = sdl.rect();
        const plat::Rect frame = sdl.frameForClient(0, 0, sdl.style(), 96);
        left = r.left - frame.left;
        top = r.top - frame.top;
        sdl.clientSize(width, height);
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);

        std::vector<uint32_t> shot;
        ASSERT_TRUE(test::grabScreen(server.name(), left, top, width, height, shot));
        int bright = 0;
        int lit = 0;
        for (const uint32_t p : shot) {
            if (p != 0)
                ++lit;
            if (((p >> 8) & 0xFF) > 200)
                ++bright;
        }
        EXPECT_GT(lit, 500) << "the screenshot is blank";
        EXPECT_GT(bright, 100) << "the title's near-white letters are missing";
        EXPECT_LT(lit, width * height / 2) << "the screen should be mostly black";
    }
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace qv
