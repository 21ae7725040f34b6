#include "app/display/host_window.h"
#include "app/input/host_keys.h"
#include "app/startup/host_setup.h"
#include "platform/window_fake.h"

#include "app/startup/host_fixture.h"

#include <gtest/gtest.h>

using qv::plat::Key;
using qv::plat::WindowMessage;

TEST(HostSetupKeysTest, TheSettingsKeysPrintTheirAnswers)
{
    qv::test::HostFixture f("[settings]\nmode = console\n[renderer]\nbackend = d3d12\n");
    qv::plat::FakeWindow platformWindow;
    qv::HostWindow window;
    std::string reason;
    ASSERT_TRUE(window.create(platformWindow, 640, 480, "Quillore", reason)) << reason;
    f.start();
    qv::HostKeyActions actions;
    f.host.fillKeyActions(actions);
    qv::registerHostKeys(window, actions);

    auto press = [&](Key key) {
        WindowMessage message;
        message.kind = WindowMessage::Kind::KeyDown;
        message.key = key;
        platformWindow.messages.push_back(message);
        return f.printed([&] { window.pumpMessages(); });
    };
    EXPECT_TRUE(press(Key::Tilde).starts_with("settings re-read from ")) << "~";
    EXPECT_EQ(f.host.settings.modeInForce, "modern");
    EXPECT_EQ(press(Key::Plus),
              "HUD advanced, held for this session (`settings hud file` lets the files decide again)\n");
    EXPECT_EQ(press(Key::F9), "renderer: classic  (have classic, canvas, d3d11, d3d12)\n");
    EXPECT_EQ(f.host.rendererOverride, "classic");
    const std::string reloaded = press(Key::F7);
    EXPECT_TRUE(reloaded.starts_with("settings re-read from ")) << reloaded;
    EXPECT_TRUE(reloaded.ends_with("; renderer classic\n")) << reloaded;
}
