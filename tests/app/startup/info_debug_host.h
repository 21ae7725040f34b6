#pragma once
// The host's renderer set started over a fake window with the settings' backend in force,
// the demo's race run and presented for thirty frames, and a debug server whose `renderer`
// command reaches the host: a test asks `renderer info` topics over its socket.

#include "app/debug/debug_fixture.h"
#include "app/display/host_window.h"
#include "app/startup/host_setup.h"
#include "console/guest_console.h"
#include "platform/window_fake.h"
#include "render/frame_input.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

class InfoDebugHost {
public:
    // Boots the demo and starts the renderers the maker gives over the settings' text, then
    // runs the frames; the renderer in force must be the one named.
    void start(const std::string& settings, std::function<std::vector<std::unique_ptr<IRenderer>>(HostSetup&)> maker,
               const char* backend)
    {
        std::string reason;
        ASSERT_TRUE(window.create(platformWindow, 640, 480, "Quillore", reason)) << reason;
        ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
        host.settingsPath = folder.write("settings.ini", settings);
        host.hooks.makeRenderers = std::move(maker);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(host.readSettings(reason)) << reason;
        ASSERT_TRUE(host.startRenderers(&console.sys, &window, reason)) << reason;
        IRenderer* current = host.presentation.current();
        ASSERT_STREQ(current->name(), backend);
        for (int frame = 0; frame < 30; ++frame) {
            ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
            current->takeFrame(host.frameInput());
            current->present({});
        }
        testing::internal::GetCapturedStdout();
        debug.server.host.renderer = [this](const std::string& arguments, std::string* answer) {
            return host.selectRenderer(arguments, *answer);
        };
        client = debug.connect();
    }

    // The reply to `renderer info WORDS`, which ends with the server's "ok".
    std::string ask(const std::string& words)
    {
        const std::string reply = debug.ask(client, "renderer info " + words + "\n");
        EXPECT_TRUE(reply.ends_with("ok\n")) << words << ":\n" << reply;
        return reply;
    }

    TempFolder folder{"info_debug"};
    HostSetup host;

private:
    plat::FakeWindow platformWindow;
    HostWindow window;
    GuestConsole console;
    DebugFixture debug;
    plat::Socket client{};
};

} // namespace qv::test
