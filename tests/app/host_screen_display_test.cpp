// The screens on a real X display: an Xvfb server of the test's own, an SDL window on it,
// and a screenshot taken from the server.
#include "app/host_screen.h"

#include "app/host_window.h"
#include "platform/text_ttf.h"
#include "platform/window_sdl.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

extern char** environ;

namespace qv {
namespace {

bool exists(const std::string& path)
{
    struct stat s;
    return ::stat(path.c_str(), &s) == 0;
}

// An Xvfb server on the first free display number from 90, stopped when this goes.
class Xvfb {
public:
    bool start(std::string& reason)
    {
        for (int n = 90; n < 200; ++n) {
            if (exists("/tmp/.X11-unix/X" + std::to_string(n)) || exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            name_ = ":" + std::to_string(n);
            const char* argv[] = {"Xvfb", name_.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
            if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
                reason = "Xvfb cannot be started (is the xvfb package installed?)";
                return false;
            }
            // The server is ready once a client can connect; a taken number makes it exit.
            for (int tries = 0; tries < 400; ++tries) {
                if (Display* d = XOpenDisplay(name_.c_str())) {
                    XCloseDisplay(d);
                    return true;
                }
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = 0;
                    break;
                }
                usleep(25000);
            }
            stop();
        }
        reason = "no Xvfb server came up";
        return false;
    }

    void stop()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

    ~Xvfb() { stop(); }

    const std::string& name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};

TEST(HostScreenDisplayTest, MessageScreenShowsOnARealWindow)
{
    Xvfb server;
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

        Display* display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        XSync(display, False);
        XImage* shot = XGetImage(display, DefaultRootWindow(display), left, top, unsigned(width), unsigned(height),
                                 AllPlanes, ZPixmap);
        ASSERT_NE(shot, nullptr);
        int bright = 0;
        int lit = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                const unsigned long green = (p & shot->green_mask) >> 8;
                if (p != 0) ++lit;
                if (green > 200) ++bright;
            }
        XDestroyImage(shot);
        XCloseDisplay(display);
        EXPECT_GT(lit, 500) << "the screenshot is blank";
        EXPECT_GT(bright, 100) << "the title's near-white letters are missing";
        EXPECT_LT(lit, width * height / 2) << "the screen should be mostly black";
    }
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace qv
