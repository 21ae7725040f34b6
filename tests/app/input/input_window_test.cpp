// Keys sent to a real SDL window on an Xvfb server of the test's own reach the demo title
// through the host's input, and steer its car as the same pad bytes do.
#include "app/input/player_input.h"
#include "test_paths.h"

#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "core/title_profile.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "app/input/input_parts.h"
#include "app/real_window.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>
#include <unistd.h>

namespace qv {
namespace {

// The window whose class is the host window's, searched for under a window of the display.
Window findHostWindow(Display* display, Window under)
{
    XClassHint hint{};
    if (XGetClassHint(display, under, &hint)) {
        const bool ours = hint.res_class && std::strcmp(hint.res_class, "QVRecompiled") == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (ours)
            return under;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = findHostWindow(display, children[i]);
    if (children)
        XFree(children);
    return found;
}

// Gives the window the keyboard and presses a key on it, as the X server tells a client.
bool pressKey(const std::string& server, KeySym key, std::string& reason)
{
    Display* display = XOpenDisplay(server.c_str());
    if (!display) {
        reason = "the test's X server would not let the test in";
        return false;
    }
    const Window target = findHostWindow(display, DefaultRootWindow(display));
    if (!target) {
        XCloseDisplay(display);
        reason = "no window of the host's class on the server";
        return false;
    }
    XSetInputFocus(display, target, RevertToParent, CurrentTime);
    XKeyEvent event{};
    event.type = KeyPress;
    event.display = display;
    event.window = target;
    event.root = DefaultRootWindow(display);
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, key);
    XSendEvent(display, target, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

std::vector<uint32_t> pictureOf(test::GuestConsole& console)
{
    std::vector<uint32_t> picture;
    uint32_t width = 0;
    int32_t height = 0;
    console.sys.gpu.displayToXrgb(picture, width, height);
    return picture;
}

TEST(InputWindowTest, AKeyPressedOnTheRealWindowSteersTheDemosCar)
{
    test::RealWindow window;
    std::string reason;
    ASSERT_TRUE(window.open(320, 240, reason)) << reason;
    ASSERT_TRUE(pressKey(window.server.name(), XK_Right, reason)) << reason;
    // The server hands the press over when the window's messages are next taken.
    bool down = false;
    for (int attempt = 0; attempt < 200 && !down; ++attempt) {
        window.host.pumpMessages();
        down = window.sdl.keyDown(39) && window.sdl.inFront();
        if (!down)
            usleep(10000);
    }
    ASSERT_TRUE(down) << "the right arrow never reached the window";

    test::InputParts setup;
    PlayerInput input{setup.host()};
    TitleProfile noProfile;
    testing::internal::CaptureStdout();
    input.setupControls(noProfile, false);
    testing::internal::GetCapturedStdout();

    test::GuestConsole played, fed, idle;
    for (test::GuestConsole* console : {&played, &fed, &idle}) {
        ASSERT_TRUE(console->boot(QV_DEMO_DISC, reason)) << reason;
        test::skipDemoIntro(*console);
    }
    setup.machine = &played.sys;
    for (int frame = 0; frame < 30; ++frame) {
        window.host.pumpMessages();
        input.readInput(played.sys, window.host, played.sys.frameCounter, PadState{});
        ASSERT_EQ(played.sys.pad.buttons, 0x0020) << "frame " << frame;
        fed.sys.pad.buttons = 0x0020;
        for (test::GuestConsole* console : {&played, &fed, &idle})
            ASSERT_TRUE(console->runFrames(1)) << console->sys.cpu.errorText;
    }
    EXPECT_EQ(pictureOf(played), pictureOf(fed));
    EXPECT_NE(pictureOf(played), pictureOf(idle));
}

} // namespace
} // namespace qv
