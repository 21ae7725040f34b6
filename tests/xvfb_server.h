#pragma once

// An Xvfb server of a test's own, for SDL windows on a real X display and screenshots taken
// from the server. Include after the test framework: the X headers define macros such as
// None that it uses as names.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace qv::test {

// An Xvfb server on a display number the server chooses itself, stopped when this goes.
// Letting the server choose (-displayfd) keeps tests that run at once off each other's
// servers: a number picked here could be taken by another server between the pick and
// the start, and a client would then connect to that other server.
class Xvfb {
public:
    bool start(std::string& reason)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            reason = "no pipe for Xvfb to name its display through";
            return false;
        }
        const std::string writeEnd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",      "-displayfd", writeEnd.c_str(), "-screen", "0", "1024x768x24",
                              "-nolisten", "tcp",        nullptr};
        const int spawned = posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            pid_ = 0;
            reason = "Xvfb cannot be started (is the xvfb package installed?)";
            return false;
        }
        // The server writes its display number and a line end once it accepts clients.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            stop();
            reason = "no Xvfb server came up";
            return false;
        }
        name_ = ":" + number;
        return true;
    }

    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        // A server that has not gone after five seconds is killed, so that a test cannot
        // hang on a server that missed its signal.
        for (int tries = 0; tries < 500 && waitpid(pid_, nullptr, WNOHANG) == 0; ++tries)
            usleep(10000);
        if (waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = 0;
    }

    ~Xvfb() { stop(); }

    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }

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
    if (!d)
        return false;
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
