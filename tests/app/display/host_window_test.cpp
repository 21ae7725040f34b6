#include "app/display/host_window.h"

#include "platform/window_fake.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using plat::FakeWindow;
using plat::Key;
using plat::WindowMessage;
using Kind = WindowMessage::Kind;

WindowMessage message(Kind kind)
{
    WindowMessage m;
    m.kind = kind;
    return m;
}

WindowMessage keyDown(Key key, bool repeat)
{
    WindowMessage m = message(Kind::KeyDown);
    m.key = key;
    m.repeat = repeat;
    return m;
}

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(host.create(fake, 1280, 960, "Quillore", reason)) << reason;
    }

    FakeWindow fake;
    HostWindow host;
};

TEST_F(HostWindowTest, MadeWithTheClientSizeAskedFor)
{
    int32_t w = 0, h = 0;
    fake.clientSize(w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    EXPECT_EQ(host.clientWidth, 1280);
    EXPECT_EQ(fake.title, "Quillore");
    EXPECT_TRUE(host.open);

    FakeWindow refusing;
    refusing.failOpen = true;
    HostWindow other;
    std::string reason;
    EXPECT_FALSE(other.create(refusing, 640, 480, "Quillore", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(other.window, nullptr);
}

TEST_F(HostWindowTest, CloseLeavesTheWindowAndClearsOpenForGood)
{
    fake.messages.push_back(message(Kind::Close));
    host.pumpMessages();
    EXPECT_FALSE(host.open);
    EXPECT_EQ(host.window, &fake);
    fake.messages.push_back(message(Kind::Close));
    fake.messages.push_back(message(Kind::Paint));
    host.pumpMessages();
    EXPECT_FALSE(host.open);
    EXPECT_TRUE(fake.messages.empty());

    HostWindow quitting;
    std::string reason;
    FakeWindow second;
    ASSERT_TRUE(quitting.create(second, 320, 240, "q", reason));
    second.messages.push_back(message(Kind::Quit));
    quitting.pumpMessages();
    EXPECT_FALSE(quitting.open);
}

TEST_F(HostWindowTest, HostKeysActOnEveryPressButPauseModeAndHudIgnoreAutoRepeat)
{
    std::string calls;
    host.onP = [&] { calls += "P"; };
    host.onF1 = [&] { calls += "1"; };
    host.onF3 = [&] { calls += "3"; };
    host.onF4 = [&] { calls += "4"; };
    host.onF5 = [&] { calls += "5"; };
    host.onF8 = [&] { calls += "8"; };
    host.onF2 = [&] { calls += "2"; };
    host.onF6 = [&] { calls += "6"; };
    host.onF7 = [&] { calls += "7"; };
    host.onF9 = [&] { calls += "9"; };
    host.onF11 = [&] { calls += "B"; };
    host.onM = [&] { calls += "M"; };
    host.onTilde = [&] { calls += "~"; };
    host.onEquals = [&] { calls += "+"; };

    const struct {
        Key key;
        const char* expected; // after a press and two auto-repeats
    } cases[] = {
        {Key::F2, "222"},  {Key::F6, "666"}, {Key::F7, "777"},  {Key::F9, "999"}, {Key::F11, "BBB"}, {Key::M, "MMM"},
        {Key::Tilde, "~"}, {Key::Plus, "+"}, {Key::Escape, ""}, {Key::Other, ""}, {Key::P, "P"},     {Key::F1, "111"},
        {Key::F3, "333"},  {Key::F4, "444"}, {Key::F5, "555"},  {Key::F8, "888"},
    };
    for (const auto& c : cases) {
        calls.clear();
        fake.messages.push_back(keyDown(c.key, false));
        fake.messages.push_back(keyDown(c.key, true));
        fake.messages.push_back(keyDown(c.key, true));
        host.pumpMessages();
        EXPECT_EQ(calls, c.expected) << int(c.key);
    }
    EXPECT_TRUE(host.open);

    HostWindow bare; // no slots filled: keys are skipped
    std::string reason;
    FakeWindow second;
    ASSERT_TRUE(bare.create(second, 320, 240, "q", reason));
    second.messages.push_back(keyDown(Key::F2, false));
    bare.pumpMessages();
    EXPECT_TRUE(bare.open);
}

TEST_F(HostWindowTest, HookTakesMessagesButCloseStillEndsTheRun)
{
    int f2 = 0;
    host.onF2 = [&] { ++f2; };
    int seen = 0;
    host.messageHook = [&](const WindowMessage&) {
        ++seen;
        return true;
    };
    fake.messages.push_back(keyDown(Key::F2, false));
    fake.messages.push_back(message(Kind::SessionLock));
    fake.messages.push_back(message(Kind::Close));
    host.pumpMessages();
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(f2, 0);
    EXPECT_FALSE(host.sessionLocked);
    EXPECT_FALSE(host.open);
}

TEST_F(HostWindowTest, RawMouseAccumulatesRelativeMovesAndSignedWheel)
{
    auto move = [](int32_t dx, int32_t dy, bool relative, int32_t wheel) {
        WindowMessage m = message(Kind::RawMouse);
        m.dx = dx;
        m.dy = dy;
        m.relative = relative;
        m.wheel = wheel;
        return m;
    };
    fake.messages.push_back(move(5, 5, true, 120));
    host.pumpMessages();
    EXPECT_EQ(host.mouseDx, 0); // not registered for raw input yet
    EXPECT_EQ(host.wheel, 0);

    host.rawMouse = true;
    fake.messages.push_back(move(3, -4, true, 0));
    fake.messages.push_back(move(2, 1, true, 0));
    fake.messages.push_back(move(900, 700, false, 0)); // a tablet's absolute position
    fake.messages.push_back(move(0, 0, true, 120));
    fake.messages.push_back(move(0, 0, true, -360));
    host.pumpMessages();
    EXPECT_EQ(host.mouseDx, 5);
    EXPECT_EQ(host.mouseDy, -3);
    EXPECT_EQ(host.wheel, -240);
}

TEST_F(HostWindowTest, SessionPowerAndSizeMoveFlagsFollowTheirMessages)
{
    WindowMessage off = message(Kind::DisplayPower);
    off.displayOn = false;
    fake.messages.push_back(message(Kind::SessionLock));
    fake.messages.push_back(off);
    fake.messages.push_back(message(Kind::SizeMoveEnded));
    host.pumpMessages();
    EXPECT_TRUE(host.sessionLocked);
    EXPECT_TRUE(host.displayOff);
    EXPECT_TRUE(host.sizeMoveEnded);

    WindowMessage on = message(Kind::DisplayPower);
    on.displayOn = true;
    fake.messages.push_back(message(Kind::SessionUnlock));
    fake.messages.push_back(on);
    host.pumpMessages();
    EXPECT_FALSE(host.sessionLocked);
    EXPECT_FALSE(host.displayOff);
}

TEST_F(HostWindowTest, DpiChangeKeepsTheClientPixelsOrCoversTheNewMonitor)
{
    WindowMessage dpi = message(Kind::DpiChanged);
    dpi.dpi = 144;
    dpi.suggested = {2000, 50, 2100, 150};
    fake.density = 144;
    fake.messages.push_back(dpi);
    host.pumpMessages();
    int32_t w = 0, h = 0;
    fake.clientSize(w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    EXPECT_EQ(fake.outer.left, 2000);
    EXPECT_EQ(fake.outer.top, 50);
    EXPECT_EQ(fake.outer.width(), 1280 + 2 * 12); // 8-pixel sides at 150%
    EXPECT_FALSE(fake.raised);

    plat::FakeMonitor second;
    second.info = {{1920, 0, 4480, 1440}, "fake-2", {}};
    fake.monitors.push_back(second);
    host.coversMonitor = true;
    fake.frame = plat::WindowStyle::Borderless;
    fake.moveTo({2000, 100, 2400, 400});
    fake.messages.push_back(dpi);
    host.pumpMessages();
    EXPECT_EQ(fake.outer, (plat::Rect{1920, 0, 4480, 1440}));
}

TEST_F(HostWindowTest, FrontChangesAndMonitorMovesAreReportedOnce)
{
    std::vector<bool> reports;
    host.frontChanged = [&](bool inFront) { reports.push_back(inFront); };
    host.pumpMessages();
    host.pumpMessages();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0]);

    fake.front = false;
    host.pumpMessages();
    host.pumpMessages();
    fake.front = true;
    host.pumpMessages();
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true}));

    plat::FakeMonitor second;
    second.info = {{1920, 0, 3840, 1080}, "fake-2", {}};
    fake.monitors.push_back(second);
    fake.moveTo({2000, 100, 2400, 400});
    host.pumpMessages();
    EXPECT_EQ(reports.size(), 4u);
    EXPECT_EQ(host.lastMonitor, 2u);
}

TEST_F(HostWindowTest, CursorIsLetGoUnlessKeptInFront)
{
    host.cursorHeld = true;
    fake.cursorConfined = true;
    fake.cursorShown = false;
    host.cursorKept = true;
    host.pumpMessages();
    EXPECT_TRUE(host.cursorHeld);
    EXPECT_FALSE(host.cursorKept);

    host.pumpMessages(); // nobody kept it this frame
    EXPECT_FALSE(host.cursorHeld);
    EXPECT_FALSE(fake.cursorConfined);
    EXPECT_TRUE(fake.cursorShown);

    host.cursorHeld = true;
    host.cursorKept = true;
    fake.front = false;
    host.pumpMessages();
    EXPECT_FALSE(host.cursorHeld);
}

TEST_F(HostWindowTest, ClientSizeFollowsTheDensityAndACommandLineSizeMayOutgrowTheScreen)
{
    fake.density = 192;
    // Larger than the 1920x1080 monitor with the frame at that density: made smaller, its
    // aspect kept, to the height the monitor leaves.
    host.setClientSize(2560, 1440);
    EXPECT_EQ(fake.outer.width(), 1781 + 32);
    EXPECT_EQ(fake.outer.height(), 1002 + 62 + 16);
    EXPECT_EQ(fake.maxWidth, 0);

    host.bigWindow = true;
    host.setClientSize(2560, 1440);
    EXPECT_EQ(fake.maxWidth, 2560 + 32);
    EXPECT_EQ(fake.maxHeight, 1440 + 78);

    host.coversMonitor = true; // full screen: the size is the monitor's
    host.setClientSize(640, 480);
    EXPECT_EQ(host.clientWidth, 2560);
}

} // namespace
} // namespace qv
