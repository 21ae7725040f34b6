#include "app/display/display_output.h"

#include "app/display/host_window.h"
#include "app/settings/graphics_settings.h"
#include "platform/window_fake.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using plat::FakeWindow;
using plat::Rect;
using plat::ScreenMode;
using plat::WindowStyle;

class DisplayOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(host.create(fake, display.windowWidth(), display.windowHeight(), "Quillore", reason));
        display.takeWindow(host);
    }

    std::string applyPrinting()
    {
        testing::internal::CaptureStdout();
        display.applyDisplayOutput();
        return testing::internal::GetCapturedStdout();
    }

    FakeWindow fake;
    HostWindow host;
    DisplayOutput display;
};

TEST(DisplayOutputSizeTest, ClientSizeComesFromTheCommandLineTheSettingsOrTheScale)
{
    const struct {
        int32_t commandW, commandH, settingsW, settingsH, scale, w, h;
    } cases[] = {
        {0, 0, 0, 0, 4, 1280, 960},    {0, 0, 0, 0, 3, 1280, 960},          {0, 0, 0, 0, 1, 640, 480},
        {0, 0, 800, 600, 4, 800, 600}, {1024, 768, 800, 600, 4, 1024, 768}, {-1, 0, 0, 700, 2, 640, 700},
    };
    for (const auto& c : cases) {
        DisplayOutput d;
        d.commandWidth = c.commandW;
        d.commandHeight = c.commandH;
        d.settings.width = c.settingsW;
        d.settings.height = c.settingsH;
        d.scale = c.scale;
        EXPECT_EQ(d.windowWidth(), c.w);
        EXPECT_EQ(d.windowHeight(), c.h);
    }
}

TEST_F(DisplayOutputTest, TakingTheWindowWatchesSessionAndPower)
{
    EXPECT_TRUE(fake.watching);
    EXPECT_TRUE(host.notificationsWatched);
    EXPECT_TRUE(static_cast<bool>(host.frontChanged));
}

TEST_F(DisplayOutputTest, LeavingFullScreenRestoresTheSettingsClientSize)
{
    display.settings.fullscreen = "on";
    display.applyDisplayOutput();
    EXPECT_TRUE(host.coversMonitor);
    display.settings.width = 800;
    display.settings.height = 600;
    display.toggleFullscreen();
    int32_t w = 0, h = 0;
    fake.clientSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(DisplayOutputTest, F11FollowsTheSettingsWordAndOverridesACommandLineSize)
{
    display.commandWidth = 1024;
    display.commandHeight = 768;
    display.settings.fullscreen = "exclusive";
    EXPECT_EQ(display.fullscreenWord(), "off");
    display.toggleFullscreen();
    EXPECT_EQ(display.fullscreenWord(), "exclusive");
    EXPECT_TRUE(host.coversMonitor);
    display.toggleFullscreen();
    EXPECT_EQ(display.fullscreenWord(), "off");
    EXPECT_FALSE(host.coversMonitor);
}

TEST_F(DisplayOutputTest, ExclusiveOnTheDesktopModeIsBorderlessWithoutAModeChange)
{
    display.settings.fullscreen = "exclusive";
    display.settings.output = "desktop";
    EXPECT_EQ(applyPrinting(), "");
    EXPECT_TRUE(host.coversMonitor);
    EXPECT_TRUE(fake.modeCalls.empty());
    EXPECT_FALSE(display.mode.wishActive);
}

TEST_F(DisplayOutputTest, NamedModesPickTheirRateOrAreRefusedOnce)
{
    display.settings.fullscreen = "exclusive";
    display.settings.output = "1920x1080";
    EXPECT_EQ(applyPrinting(), "");
    ASSERT_EQ(fake.modeCalls.size(), 1u);
    EXPECT_EQ(fake.modeCalls[0].mode, (ScreenMode{1920, 1080, 144}));
    EXPECT_TRUE(display.mode.applied);
    EXPECT_EQ(display.mode.setCount, 1u);

    display.settings.output = "1920x1080@60";
    applyPrinting();
    EXPECT_EQ(fake.monitors[0].current, (ScreenMode{1920, 1080, 60}));
    EXPECT_EQ(display.mode.putBackCount, 1u);
    EXPECT_EQ(display.mode.setCount, 2u);

    for (const char* bad : {"1920x1080@60 ", "1920x1080@60Hz", "0x1080", "big"}) {
        display.settings.output = bad;
        EXPECT_EQ(applyPrinting(), std::string("display: display.output '") + bad +
                                       "' is not WxH or WxH@Hz; the desktop's own mode instead\n");
        EXPECT_EQ(applyPrinting(), ""); // the same reason is not printed again
        EXPECT_FALSE(display.mode.wishActive);
        EXPECT_FALSE(display.mode.applied);
    }

    display.settings.output = "1600x900";
    EXPECT_EQ(applyPrinting(), "display: the monitor this window is on (fake-1) has no 1600x900 mode; `display "
                               "modes` on the debug port lists what it has; the desktop's own mode instead\n");
    EXPECT_TRUE(host.coversMonitor);
}

TEST_F(DisplayOutputTest, LeavingTheFrontPutsTheDesktopModeBackAndReturningSetsItAgain)
{
    display.settings.fullscreen = "exclusive";
    display.settings.output = "1280x720";
    display.applyDisplayOutput();
    host.pumpMessages();
    EXPECT_EQ(display.mode.setCount, 1u);

    fake.front = false;
    host.pumpMessages();
    EXPECT_FALSE(display.mode.applied);
    EXPECT_EQ(display.mode.putBackCount, 1u);
    EXPECT_EQ(fake.monitors[0].current, (ScreenMode{1920, 1080, 60}));

    fake.front = true;
    host.pumpMessages();
    EXPECT_TRUE(display.mode.applied);
    EXPECT_EQ(display.mode.setCount, 2u);
    EXPECT_EQ(fake.monitors[0].current, (ScreenMode{1280, 720, 60}));
    EXPECT_EQ(fake.rect(), (Rect{0, 0, 1920, 1080}));

    display.end(); // the program's end gives the desktop its mode back
    EXPECT_FALSE(display.mode.wishActive);
    EXPECT_EQ(display.mode.putBackCount, 2u);
    EXPECT_EQ(fake.monitors[0].current, (ScreenMode{1920, 1080, 60}));
}

TEST_F(DisplayOutputTest, ARefusedModeIsAskedAgainOnlyAfterAFocusChange)
{
    fake.monitors[0].answer = plat::ModeChange::BadMode;
    display.settings.fullscreen = "exclusive";
    display.settings.output = "1920x1080@120";
    EXPECT_EQ(applyPrinting(),
              "display: the monitor fake-1 refused 1920x1080@120 (ChangeDisplaySettingsEx returned "
              "-2, DISP_CHANGE_BADMODE, not a mode this monitor has); the desktop's own mode instead\n");
    EXPECT_EQ(display.mode.refusedCount, 1u);
    EXPECT_EQ(display.mode.refusedMonitor, "fake-1");
    EXPECT_EQ(fake.modeCalls.size(), 1u);

    testing::internal::CaptureStdout();
    host.pumpMessages(); // first report of the front state: still in front, not asked again
    host.pumpMessages();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fake.modeCalls.size(), 1u);

    fake.front = false;
    host.pumpMessages();
    EXPECT_TRUE(display.mode.refusedMonitor.empty());
    fake.monitors[0].answer = plat::ModeChange::Done;
    fake.front = true;
    host.pumpMessages();
    ASSERT_EQ(fake.modeCalls.size(), 2u);
    EXPECT_TRUE(display.mode.applied);
    EXPECT_EQ(display.mode.refusal.substr(0, 28), "the monitor fake-1 refused 1");
}

TEST_F(DisplayOutputTest, AMoveToAnotherMonitorLooksTheModeUpThere)
{
    plat::FakeMonitor second;
    second.info = {{1920, 0, 3840, 1080}, "fake-2", {}};
    second.modes = {{1920, 1080, 75}};
    second.desktop = second.current = {1920, 1080, 75};
    fake.monitors.push_back(second);
    display.settings.fullscreen = "exclusive";
    display.settings.output = "1920x1080";
    display.applyDisplayOutput();
    host.pumpMessages();
    EXPECT_EQ(display.mode.appliedMonitor, "fake-1");

    fake.moveTo({2000, 0, 3000, 1000});
    host.pumpMessages();
    EXPECT_EQ(display.mode.appliedMonitor, "fake-2");
    EXPECT_EQ(display.mode.foundHz, 75u);
    EXPECT_EQ(fake.monitors[0].current, (ScreenMode{1920, 1080, 60}));
    EXPECT_EQ(display.mode.putBackCount, 1u);
    EXPECT_EQ(display.mode.setCount, 2u);
    EXPECT_EQ(fake.rect(), (Rect{1920, 0, 3840, 1080}));
}

TEST_F(DisplayOutputTest, RenderSizeIsAskedOnlyWhenItFitsTheScreen)
{
    const struct {
        const char* fullscreen;
        const char* asked; // debug.render_size, or null
        int32_t settingsW, settingsH;
        uint32_t w, h;
        const char* reason;
    } cases[] = {
        {"off", nullptr, 0, 0, 0, 0, "the window's own size"},
        {"off", "640x480", 0, 0, 640, 480, "640x480 (debug.render_size), scaled to the screen's 1280x960"},
        {"off", "640x400", 0, 0, 0, 0,
         "the screen's own resolution: debug.render_size 640x400 is not the screen's shape (1280x960)"},
        {"off", "2560x1920", 0, 0, 0, 0,
         "the screen's own resolution: debug.render_size 2560x1920 is larger than the screen's 1280x960"},
        {"off", "1280x960", 0, 0, 0, 0, "the screen's own resolution"},
        {"off", "nonsense", 0, 0, 0, 0, "the window's own size"},
        {"on", nullptr, 0, 0, 0, 0, "the screen's own resolution"},
        {"on", nullptr, 960, 540, 960, 540, "960x540 (display.width x height), scaled to the screen's 1920x1080"},
    };
    for (const auto& c : cases) {
        display.settings.fullscreen = c.fullscreen;
        display.settings.renderSize = c.asked ? std::optional<std::string>(c.asked) : std::nullopt;
        display.settings.width = c.settingsW;
        display.settings.height = c.settingsH;
        display.applyDisplayOutput();
        const RenderSize size = display.renderSize();
        EXPECT_EQ(size.width, c.w) << c.reason;
        EXPECT_EQ(size.height, c.h) << c.reason;
        EXPECT_EQ(size.reason, c.reason);
    }
}

TEST_F(DisplayOutputTest, DisplayCommandReportsModesAndState)
{
    std::string reply;
    EXPECT_TRUE(display.displayCommand("modes", reply));
    EXPECT_EQ(reply, R"(4 modes at 32 bits per pixel on fake-1 (what display.output may name):
  1280x720@60
  1920x1080@60
  1920x1080@144
  1920x1080@120
)");
    EXPECT_FALSE(display.displayCommand("bogus", reply));
    EXPECT_EQ(reply, "display [modes]");

    fake.monitors[0].answer = plat::ModeChange::Failed;
    display.settings.fullscreen = "exclusive";
    display.settings.output = "1280x720";
    applyPrinting();
    EXPECT_TRUE(display.displayCommand("", reply));
    EXPECT_EQ(reply, R"(fullscreen exclusive, display.output 1280x720, window in front
scene drawn at the screen's own resolution
monitor fake-1: 1920x1080@60 now
wanted: 1280x720@60 (named 1280x720, looked up on fake-1)
applied: no; set 0 times, put back 0 times, refused 1 times
refused on fake-1, not asked again until the window comes back to the front: the monitor fake-1 refused 1280x720@60 (ChangeDisplaySettingsEx returned -1, DISP_CHANGE_FAILED, the driver failed it)
)");

    DisplayOutput unattached;
    EXPECT_FALSE(unattached.displayCommand("", reply));
    EXPECT_EQ(reply, "no window");
}

TEST(DisplaySettingsTest, ReadFromTheStoreWithTheirDefaults)
{
    GraphicsSettings store;
    const DisplaySettings none = readDisplaySettings(store);
    EXPECT_EQ(none.fullscreen, "off");
    EXPECT_EQ(none.output, "desktop");
    EXPECT_EQ(none.width, 0);
    EXPECT_FALSE(none.renderSize.has_value());

    store.values = {{"display.fullscreen", "exclusive"},
                    {"display.output", "1920x1080@60"},
                    {"display.width", "1600"},
                    {"display.height", "wide"},
                    {"debug.render_size", ""}};
    const DisplaySettings read = readDisplaySettings(store);
    EXPECT_EQ(read.fullscreen, "exclusive");
    EXPECT_EQ(read.output, "1920x1080@60");
    EXPECT_EQ(read.width, 1600);
    EXPECT_EQ(read.height, 0);
    EXPECT_EQ(read.renderSize, std::optional<std::string>(""));
}

TEST(WorldWordTest, ReadsModernAndKnownWords)
{
    const struct {
        const char* text;
        bool modern, known;
    } cases[] = {{"", false, true},      {"console", false, true},   {"Modern", true, true},
                 {"MODERN", true, true}, {"advanced", false, false}, {" modern", false, false}};
    for (const auto& c : cases) {
        const WorldWord w = readWorldWord(c.text);
        EXPECT_EQ(w.modern, c.modern) << c.text;
        EXPECT_EQ(w.known, c.known) << c.text;
    }
}

} // namespace
} // namespace qv
