#include "app/input/host_keys.h"

#include "app/display/display_output.h"
#include "app/display/host_window.h"
#include "platform/window_fake.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using plat::Key;

class HostKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(host.create(fake, 640, 480, "Quillore", reason));
    }

    std::string press(Key key, bool repeat = false)
    {
        plat::WindowMessage m;
        m.kind = plat::WindowMessage::Kind::KeyDown;
        m.key = key;
        m.repeat = repeat;
        fake.messages.push_back(m);
        testing::internal::CaptureStdout();
        host.pumpMessages();
        return testing::internal::GetCapturedStdout();
    }

    plat::FakeWindow fake;
    HostWindow host;
};

TEST_F(HostKeysTest, CommandKeysAskForTheNextOneAndPrintTheAnswer)
{
    std::vector<std::string> asked;
    auto command = [&](const char* name) {
        return [&asked, name](const std::string& args, std::string& answer) {
            asked.push_back(std::string(name) + " " + args);
            answer = std::string(name) + " switched";
            return true;
        };
    };
    HostKeyActions actions;
    actions.renderer = command("renderer");
    actions.mode = command("mode");
    actions.hud = command("hud");
    actions.reloadSettings = [](std::string& answer) { answer = "the settings read again"; };
    int shots = 0, traces = 0, fullscreens = 0, marks = 0;
    actions.screenshot = [&] { ++shots; };
    actions.gpuTrace = [&] { ++traces; };
    actions.fullscreen = [&] { ++fullscreens; };
    actions.mark = [&] { ++marks; };
    registerHostKeys(host, actions);

    EXPECT_EQ(press(Key::F9), "renderer switched\n");
    EXPECT_EQ(press(Key::F7), "the settings read again\n");
    EXPECT_EQ(press(Key::Tilde), "mode switched\n");
    EXPECT_EQ(press(Key::Tilde, true), ""); // held: one mode change only
    EXPECT_EQ(press(Key::Plus), "hud switched\n");
    EXPECT_EQ(asked, (std::vector<std::string>{"renderer next", "mode next", "hud next"}));

    press(Key::F2);
    press(Key::F2, true); // held: the screenshot repeats
    press(Key::F6);
    press(Key::F11);
    press(Key::M);
    EXPECT_EQ(shots, 2);
    EXPECT_EQ(traces, 1);
    EXPECT_EQ(fullscreens, 1);
    EXPECT_EQ(marks, 1);

    EXPECT_EQ(press(Key::Other), "");
    EXPECT_EQ(press(Key::Escape), "");
    EXPECT_TRUE(host.open);
}

TEST_F(HostKeysTest, HoldingAndSteppingKeysAskForTheirFrames)
{
    std::vector<std::string> asked;
    HostKeyActions actions;
    actions.pause = [&] { asked.push_back("pause"); };
    actions.step = [&](int32_t frames) { asked.push_back("step " + std::to_string(frames)); };
    actions.stepBack = [&](int32_t frames) { asked.push_back("back " + std::to_string(frames)); };
    registerHostKeys(host, actions);

    for (Key key : {Key::P, Key::F3, Key::F4, Key::F5, Key::F1, Key::F8})
        press(key);
    press(Key::P, true); // held: one pause, not one per auto-repeat
    press(Key::F3, true);
    EXPECT_EQ(asked,
              (std::vector<std::string>{"pause", "step 1", "step 10", "step 60", "back 1", "back 10", "step 1"}));
}

TEST_F(HostKeysTest, MissingActionsLeaveTheirKeysIdle)
{
    registerHostKeys(host, {});
    for (Key key : {Key::F2, Key::F6, Key::F7, Key::F9, Key::F11, Key::M, Key::Tilde, Key::Plus, Key::P, Key::F1,
                    Key::F3, Key::F4, Key::F5, Key::F8})
        EXPECT_EQ(press(key), "");
    EXPECT_FALSE(static_cast<bool>(host.onF7));
    EXPECT_FALSE(static_cast<bool>(host.onF3));
}

TEST(HostKeysDisplayTest, F11GoesToFullScreenAndBackToTheSameRectangle)
{
    plat::FakeWindow fake;
    HostWindow host;
    DisplayOutput display;
    std::string reason;
    ASSERT_TRUE(host.create(fake, display.windowWidth(), display.windowHeight(), "Quillore", reason));
    display.takeWindow(host);
    HostKeyActions keys;
    keys.fullscreen = [&display] { display.toggleFullscreen(); };
    registerHostKeys(host, keys);
    plat::WindowMessage f11;
    f11.kind = plat::WindowMessage::Kind::KeyDown;
    f11.key = plat::Key::F11;

    fake.moveTo({300, 200, 300 + 1296, 200 + 999});
    const plat::Rect before = fake.rect();
    fake.messages.push_back(f11);
    host.pumpMessages();
    EXPECT_TRUE(host.coversMonitor);
    EXPECT_EQ(display.fullscreenOverride, "borderless");
    EXPECT_EQ(fake.frame, plat::WindowStyle::Borderless);
    EXPECT_EQ(fake.rect(), (plat::Rect{0, 0, 1920, 1080}));
    EXPECT_TRUE(fake.modeCalls.empty());

    fake.messages.push_back(f11);
    host.pumpMessages();
    EXPECT_FALSE(host.coversMonitor);
    EXPECT_EQ(display.fullscreenOverride, "off");
    EXPECT_EQ(fake.frame, plat::WindowStyle::Framed);
    EXPECT_EQ(fake.rect(), before);
}

} // namespace
} // namespace qv
