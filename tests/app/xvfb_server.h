#pragma once

// An Xvfb server of a test's own, for SDL windows on a real X display and screenshots taken
// from the server. Include after the test framework: the X headers define macros such as
// None that it uses as names.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace qv::test {

inline bool pathExists(const std::string& path)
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
            if (pathExists("/tmp/.X11-unix/X" + std::to_string(n)) || pathExists("/tmp/.X" + std::to_string(n) + "-lock"))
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

// A screenshot of a rectangle of the server's screen as 0x00RRGGBB pixels, top row first;
// false when the display or the picture cannot be had.
inline bool grabScreen(const std::string& display, int32_t left, int32_t top, int32_t width, int32_t height,
                       std::vector<uint32_t>& pixels)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XSync(d, False);
    XImage* shot = XGetImage(d, DefaultRootWindow(d), left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (shot) {
        pixels.resize(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(XGetPixel(shot, x, y)) & 0xFFFFFFu;
        XDestroyImage(shot);
    }
    XCloseDisplay(d);
    return shot != nullptr;
}

} // namespace qv::test
