#include "platform/window_sdl.h"

#include "platform/surface.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace qv::plat {
namespace {

// Runs under whatever video driver the environment names (the test command picks the
// off-screen one when there is no display).
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(window.open("Quillore", 400, 300, reason)) << reason;
    }

    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    SDL_Event keyEvent(SDL_Scancode code, bool repeat)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = id();
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }

    uint32_t id() { return SDL_GetWindowID(window.handle()); }

    SdlWindow window;
};

TEST_F(SdlWindowTest, OpensWithItsSizeAndShowsAPicture)
{
    int32_t w = 0, h = 0;
    window.clientSize(w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    window.show();
    EXPECT_TRUE(window.visible());
    EXPECT_EQ(window.dpi(), 96u);

    MonitorInfo info;
    ASSERT_TRUE(window.describeMonitor(window.monitor(), info));
    EXPECT_GT(info.rect.width(), 0);
    // The work area is the part of the monitor the desktop leaves to windows.
    EXPECT_GT(info.workArea.width(), 0);
    EXPECT_GT(info.workArea.height(), 0);
    EXPECT_GE(info.workArea.left, info.rect.left);
    EXPECT_GE(info.workArea.top, info.rect.top);
    EXPECT_LE(info.workArea.right, info.rect.right);
    EXPECT_LE(info.workArea.bottom, info.rect.bottom);
    for (const ScreenMode& m : window.monitorModes(info.device))
        EXPECT_GT(m.width * m.height, 0u);
    ScreenMode now;
    EXPECT_TRUE(window.currentMode(info.device, now));

    Surface picture(400, 300);
    picture.fill(0xFF2040C0u);
    window.present(picture);
    SDL_Surface* shown = SDL_GetWindowSurface(window.handle());
    ASSERT_NE(shown, nullptr);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(*static_cast<uint32_t*>(shown->pixels), shown->format, &r, &g, &b);
    EXPECT_EQ(r, 0x20);
    EXPECT_EQ(g, 0x40);
    EXPECT_EQ(b, 0xC0);

    window.setStyle(WindowStyle::Borderless);
    EXPECT_EQ(window.style(), WindowStyle::Borderless);
    window.setStyle(WindowStyle::Framed);
    EXPECT_EQ(window.style(), WindowStyle::Framed);
}

TEST_F(SdlWindowTest, TheWindowHasItsClassAndItsFatalBoxNeedsNoWindow)
{
    EXPECT_STREQ(SDL_getenv("SDL_VIDEO_X11_WMCLASS"), "QVRecompiled");
    // With no screen to show it on, the box returns at once (on a display it waits for the user).
    if (std::string(SDL_GetCurrentVideoDriver()) == "offscreen") {
        SdlWindow unopened;
        unopened.showFatalBox("quillore", "cannot create the window");
    }
}

TEST_F(SdlWindowTest, EventsBecomeMessagesInOrder)
{
    WindowMessage m;
    while (window.nextMessage(m)) {
    }
    const uint32_t windowId = id();
    push(keyEvent(SDL_SCANCODE_GRAVE, false));
    push(keyEvent(SDL_SCANCODE_GRAVE, true));
    push(keyEvent(SDL_SCANCODE_P, false));
    push(keyEvent(SDL_SCANCODE_F3, false));
    push(keyEvent(SDL_SCANCODE_F12, false)); // read while held, never a message of its own
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = windowId;
    motion.motion.xrel = 3;
    motion.motion.yrel = -2;
    push(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = windowId;
    wheel.wheel.y = -1;
    push(wheel);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = windowId;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    push(close);

    std::vector<WindowMessage> got;
    while (window.nextMessage(m))
        got.push_back(m);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].kind, WindowMessage::Kind::KeyDown);
    EXPECT_EQ(got[0].key, Key::Tilde);
    EXPECT_FALSE(got[0].repeat);
    EXPECT_TRUE(got[1].repeat);
    EXPECT_EQ(got[2].key, Key::P);
    EXPECT_EQ(got[3].key, Key::F3);
    EXPECT_EQ(got[4].key, Key::Other);
    EXPECT_EQ(got[5].kind, WindowMessage::Kind::RawMouse);
    EXPECT_EQ(got[5].dx, 3);
    EXPECT_EQ(got[5].dy, -2);
    EXPECT_EQ(got[6].wheel, -120);
    EXPECT_EQ(got[7].kind, WindowMessage::Kind::Close);
}

} // namespace
} // namespace qv::plat
