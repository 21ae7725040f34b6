#include "app/display/host_screen.h"

#include "app/display/host_window.h"
#include "platform/clock_backend.h"
#include "platform/fake_clock.h"
#include "platform/text_fake.h"
#include "platform/window_fake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qv {
namespace {

using plat::Key;
using plat::WindowMessage;
using Kind = WindowMessage::Kind;

constexpr int64_t kMs = 1000000;

class HostScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(host.create(fake, 1280, 960, "Quillore", reason)) << reason;
        screen.window = &fake;
        screen.text = &text;
        screen.dirty = true;
        host.messageHook = [this](const WindowMessage& m) { return screen.onMessage(m); };
    }

    // Pumps the window and lets the script put in what happens at this time.
    bool keepGoing()
    {
        const double now = double(clock.nowNs()) / 1e9;
        if (script)
            script(now);
        host.pumpMessages();
        levels.emplace_back(now, screen.level);
        return host.open;
    }

    void queue(Kind kind, Key key = Key::None, bool repeat = false)
    {
        WindowMessage m;
        m.kind = kind;
        m.key = key;
        m.repeat = repeat;
        fake.messages.push_back(m);
    }

    double levelAt(double seconds) const
    {
        double level = 0.0;
        for (const auto& [t, l] : levels)
            if (t <= seconds)
                level = l;
        return level;
    }

    plat::FakeClock clock{1000 * kMs};
    plat::ScopedClock useClock{clock};
    plat::FakeWindow fake;
    plat::FakeTextDrawer text;
    HostWindow host;
    HostScreen screen;
    std::function<void(double)> script;
    std::vector<std::pair<double, double>> levels;
    std::function<bool()> going = [this] { return keepGoing(); };
};

TEST_F(HostScreenTest, SplashFadesInStandsAndFadesOutOnTheClock)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(screen.splash({}, going));
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(report, "splash: 1280x720 in 1280x960, shown; 3.0 s\n");

    const double start = levels.front().first;
    EXPECT_NEAR(levelAt(start + 0.25), 0.5, 0.07); // a sample trails its paint by a frame
    EXPECT_DOUBLE_EQ(levelAt(start + 1.0), 1.0);
    EXPECT_DOUBLE_EQ(levelAt(start + 2.49), 1.0);
    EXPECT_NEAR(levelAt(start + 2.75), 0.5, 0.08);
    EXPECT_GE(levels.back().first - start, 3.0);
    EXPECT_LT(levels.back().first - start, 3.1);
    EXPECT_EQ(screen.mode, ScreenShown::nothing);
    EXPECT_TRUE(screen.picture.empty());
    EXPECT_TRUE(screen.scaled.empty());
    EXPECT_TRUE(fake.cursorShown);

    // Its line of thanks sits under the picture in grey, at 32 pixels for 720 rows of it.
    ASSERT_FALSE(text.drawn.empty());
    EXPECT_EQ(text.drawn.back().font, (plat::Font{std::max(12, int32_t(720 * 16.0 / 941 * 2 + 0.5)), 400}));
    EXPECT_EQ(text.drawn.back().box.bottom, 960 - 960 / 18);
    EXPECT_EQ(text.drawn.back().box.width(), 1280 * 19 / 20);
}

TEST_F(HostScreenTest, APadButtonCutsTheSplashShortButOneHeldBeforeDoesNot)
{
    double start = -1;
    screen.padButtons = [&]() -> uint32_t {
        const double now = double(clock.nowNs()) / 1e9;
        if (start < 0)
            start = now;
        return now - start >= 1.0 ? 0x9 : 0x1; // button 1 held from the start, button 8 at 1 s
    };
    testing::internal::CaptureStdout();
    EXPECT_TRUE(screen.splash({}, going));
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(report, "splash: 1280x720 in 1280x960, ended early by a pad's button; 1.5 s\n");
    EXPECT_DOUBLE_EQ(levelAt(start + 1.0), 1.0);
    const double end = levels.back().first - start;
    EXPECT_GE(end, 1.5);
    EXPECT_LT(end, 1.7);
}

TEST_F(HostScreenTest, KeysAndClicksCutTheSplashButAutoRepeatsDoNot)
{
    const struct {
        Kind kind;
        bool repeat;
        const char* how;
    } cases[] = {
        {Kind::KeyDown, true, "shown"},
        {Kind::KeyDown, false, "ended early by a key"},
        {Kind::MouseButton, false, "ended early by a mouse button"},
    };
    for (const auto& c : cases) {
        levels.clear();
        bool sent = false;
        script = [&](double) {
            if (!sent)
                queue(c.kind, Key::Other, c.repeat);
            sent = true;
        };
        testing::internal::CaptureStdout();
        EXPECT_TRUE(screen.splash({}, going));
        const std::string report = testing::internal::GetCapturedStdout();
        EXPECT_NE(report.find(c.how), std::string::npos) << report;
    }
}

TEST_F(HostScreenTest, HostKeysDoNotActWhileTheScreenHasTheWindow)
{
    int f11 = 0;
    host.onF11 = [&] { ++f11; };
    queue(Kind::KeyDown, Key::F11);
    host.pumpMessages();
    EXPECT_EQ(f11, 0);
    EXPECT_EQ(screen.input, int32_t(Key::F11));
}

TEST_F(HostScreenTest, ClosingTheWindowEndsTheSplash)
{
    script = [&](double) { queue(Kind::Close); };
    testing::internal::CaptureStdout();
    EXPECT_FALSE(screen.splash({}, going));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "splash: closed\n");
}

TEST_F(HostScreenTest, NoSplashWhenSwitchedOffOrThePictureCannotBeRead)
{
    SplashOptions off;
    off.showSplash = false;
    EXPECT_TRUE(screen.splash(off, going));
    EXPECT_TRUE(levels.empty());

    SplashOptions missing;
    missing.picture = "/nonexistent/splash.png";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(screen.splash(missing, going));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "splash: cannot open /nonexistent/splash.png; none shown\n");
}

TEST_F(HostScreenTest, ResizingDuringTheSplashRescalesThePicture)
{
    bool resized = false;
    script = [&](double) {
        if (!resized && screen.level >= 1.0) {
            fake.moveTo({0, 0, 836 + 16, 941 + 39}); // client 836 wide: the picture halves
            resized = true;
        }
    };
    uint32_t seenWidth = 0;
    std::function<bool()> watching = [&] {
        if (!screen.scaled.empty())
            seenWidth = uint32_t(screen.scaled.width());
        return keepGoing();
    };
    testing::internal::CaptureStdout();
    EXPECT_TRUE(screen.splash({}, watching));
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 28), "splash: 836x471 in 836x941, ");
    EXPECT_EQ(seenWidth, 836u);
}

TEST_F(HostScreenTest, TheBuiltInPictureIsAnOpaquePictureOfSplashSize)
{
    std::string reason;
    ASSERT_TRUE(screen.loadPicture("", reason)) << reason;
    EXPECT_EQ(screen.picture.width(), 1672);
    EXPECT_EQ(screen.picture.height(), 941);
    EXPECT_EQ(screen.picture.pixel(0, 0) >> 24, 0xFFu);
    EXPECT_EQ(screen.picture.pixel(1671, 940) >> 24, 0xFFu);
    EXPECT_NE(screen.picture.pixel(0, 0), screen.picture.pixel(836, 900));
}

TEST_F(HostScreenTest, ThePictureFitsTheBufferAndIsNeverSmallerThanOnePixel)
{
    const struct {
        int32_t pictureW, pictureH, bufferW, bufferH, w, h;
    } cases[] = {
        {1672, 941, 1280, 960, 1280, 720},
        {100, 400, 50, 50, 13, 50},
        {1000, 10, 1, 1, 1, 1},
        {10, 10, 300, 200, 200, 200},
    };
    for (const auto& c : cases) {
        screen.picture.resize(c.pictureW, c.pictureH);
        screen.buffer.resize(c.bufferW, c.bufferH);
        screen.scalePicture();
        EXPECT_EQ(screen.scaled.width(), c.w);
        EXPECT_EQ(screen.scaled.height(), c.h);
    }
}

TEST_F(HostScreenTest, TheFadeScalesEveryChannel)
{
    screen.picture.resize(1280, 960);
    screen.picture.fill(0xFF8040C8u);
    screen.mode = ScreenShown::splash;
    ASSERT_TRUE(screen.paint(0.5));
    EXPECT_EQ(fake.shownPicture.pixel(640, 480), 0x7F402064u);
    EXPECT_FALSE(screen.paint(0.5)); // nothing changed
    ASSERT_TRUE(screen.paint(1.0));
    EXPECT_EQ(fake.shownPicture.pixel(640, 480), 0xFF8040C8u);

    queue(Kind::Paint); // the window lost its content: paint again
    host.pumpMessages();
    EXPECT_TRUE(screen.paint(1.0));
}

TEST_F(HostScreenTest, MessageBlocksAreStackedAndCentredByTheirFonts)
{
    // 1280x960: fonts of 48, 28 and 20 pixels; a column 853 wide from 213; gaps of 42.
    std::string body = "xxxx"; // 14 words of 4 characters of 14 pixels: two lines in 853
    for (int i = 1; i < 14; ++i)
        body += " xxxx";
    screen.showMessage("The game can't start", body, "Press Esc or close the window to quit.", 0.0, going);
    ASSERT_EQ(text.drawn.size(), 3u);
    const struct {
        plat::Rect box;
        plat::Font font;
        uint32_t grey;
    } expected[] = {
        {{213, 376, 1066, 424}, {48, 600}, 0},
        {{213, 466, 1066, 522}, {28, 400}, 0},
        {{213, 564, 1066, 584}, {20, 400}, 0},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(text.drawn[i].box, expected[i].box) << i;
        EXPECT_EQ(text.drawn[i].font, expected[i].font) << i;
    }

    text.drawn.clear();
    screen.showMessage("The game can't start", "", "Press Esc or close the window to quit.", 0.5, going);
    const auto last = std::vector<plat::FakeTextDrawer::Drawn>(text.drawn.end() - 2, text.drawn.end());
    // Title and hint alone: 48 + 42 + 20 = 110 high, from (960 - 110) / 2.
    EXPECT_EQ(last[0].box, (plat::Rect{213, 425, 1066, 473}));
    EXPECT_EQ(last[1].box, (plat::Rect{213, 515, 1066, 535}));
    EXPECT_EQ(last[0].colour & 0xFF, 240u);
    EXPECT_EQ(last[1].colour & 0xFF, 125u);
}

TEST_F(HostScreenTest, MessageFadesInAndOnlyEscEndsIt)
{
    const double t0 = double(clock.nowNs()) / 1e9;
    script = [&](double now) {
        if (now - t0 > 0.5 && now - t0 < 0.6) {
            queue(Kind::KeyDown, Key::Other);
            queue(Kind::MouseButton);
        }
        if (now - t0 > 1.0)
            queue(Kind::KeyDown, Key::Escape);
    };
    EXPECT_FALSE(screen.showMessage("Looking for the disc", "", "hint", -1.0, going));
    EXPECT_NEAR(levelAt(t0 + 0.15), 0.5, 0.11);
    EXPECT_DOUBLE_EQ(levelAt(t0 + 0.5), 1.0);
    EXPECT_GE(levels.back().first - t0, 1.0);
    EXPECT_EQ(screen.mode, ScreenShown::message);

    // The same message again keeps its level: no second fade-in.
    script = nullptr;
    levels.clear();
    EXPECT_TRUE(screen.showMessage("Looking for the disc", "", "hint", 0.1, going));
    EXPECT_DOUBLE_EQ(levels.front().second, 1.0);

    queue(Kind::Close);
    EXPECT_FALSE(screen.showMessage("Another", "", "", 5.0, going));
}

TEST_F(HostScreenTest, CloseForgetsTheWindowAndTheBuffers)
{
    screen.mode = ScreenShown::message;
    screen.title = "t";
    ASSERT_TRUE(screen.paint(1.0));
    screen.close();
    EXPECT_EQ(screen.window, nullptr);
    EXPECT_TRUE(screen.buffer.empty());
    EXPECT_TRUE(screen.showMessage("t", "", "", -1.0, going)); // no window: nothing to show
    EXPECT_FALSE(screen.onMessage(WindowMessage{}));
}

} // namespace
} // namespace qv
