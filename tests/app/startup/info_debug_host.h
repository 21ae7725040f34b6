#pragma once
// The host's renderer set started over a fake window with the settings' backend in force,
// the demo's race run and presented for thirty frames, and a debug server on the loopback
// whose host record the host setup lends (the renderer command, the scene capture and its
// need), with the machine attached: a test asks `renderer info` topics, or any command,
// over a real TCP connection to 127.0.0.1, as a debugger does. The test's folder stands for
// the program's: it is the current folder while the host lives, so plain names land there.

#include "app/debug/debug_server.h"
#include "app/display/host_window.h"
#include "app/line_client.h"
#include "app/startup/debug_host_build.h"
#include "app/startup/host_setup.h"
#include "console/guest_console.h"
#include "platform/window_fake.h"
#include "render/frame_input.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

class InfoDebugHost {
public:
    InfoDebugHost() : before_(std::filesystem::current_path()) { std::filesystem::current_path(folder.root()); }
    ~InfoDebugHost() { std::filesystem::current_path(before_); }
    InfoDebugHost(const InfoDebugHost&) = delete;
    InfoDebugHost& operator=(const InfoDebugHost&) = delete;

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
        frames(30);
        testing::internal::GetCapturedStdout();
        DebugHost lent;
        lendSetup(lent, host);
        server.attach(&console.sys, std::move(lent));
        for (uint16_t port = 47310; port < 47410 && !server.link().listening(); ++port) {
            if (server.link().listen(port, reason)) {
                // A report that draws a frame of its own (the ray-traced depth, the dumps) may
                // take long under the sanitizers on a busy machine.
                ASSERT_TRUE(client.connect(port, 120));
            }
        }
        ASSERT_TRUE(server.link().listening()) << reason;
        server.pollSockets(0);
    }

    // The machine's frames, each taken and presented by the renderer in force.
    void frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
            IRenderer* current = host.presentation.current();
            current->takeFrame(host.frameInput());
            current->present({});
        }
    }

    // The reply to the line, its closing "ok" or "err" line included: the client asks from
    // a thread of its own while this one polls the server, as the host's slice hook does.
    std::string line(const std::string& text)
    {
        std::future<std::string> reply = std::async(std::launch::async, [this, text] { return client.ask(text); });
        while (reply.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            server.pollSockets(5);
        return reply.get();
    }

    // The reply to `renderer info WORDS`, which ends with the server's "ok".
    std::string ask(const std::string& words)
    {
        const std::string reply = line("renderer info " + words);
        EXPECT_TRUE(reply.ends_with("ok\n")) << words << ":\n" << reply;
        return reply;
    }

    TempFolder folder{"info_debug"};
    HostSetup host;

private:
    std::filesystem::path before_;
    plat::FakeWindow platformWindow;
    HostWindow window;
    GuestConsole console;
    DebugServer server;
    LineClient client;
};

// A mirror dump's reply ("wrote NAME: WxH from (0, 0) of the mirror") and its file: the
// console's 320x240 at a whole internal scale (the modern mode fits its scale to the device
// in use, so the scale is not known beforehand), and a PPM of that picture.
inline void expectMirrorDump(const std::string& reply, const std::string& name, const std::filesystem::path& file)
{
    const std::string start = "wrote " + name + ": ";
    ASSERT_EQ(reply.rfind(start, 0), 0u) << reply;
    const uint32_t width = uint32_t(std::stoul(reply.substr(start.size())));
    const uint32_t scale = width / 320;
    ASSERT_TRUE(scale >= 1 && scale <= 4 && width == 320 * scale) << reply;
    const std::string size = std::to_string(width) + "x" + std::to_string(240 * scale);
    EXPECT_EQ(reply.rfind(start + size + " from (0, 0) of the mirror\n", 0), 0u) << reply;
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(240 * scale) + "\n255\n";
    EXPECT_EQ(std::filesystem::file_size(file), header.size() + uint64_t(width) * 240 * scale * 3);
}

} // namespace qv::test
