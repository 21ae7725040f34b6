// The Direct3D 11 backend in the program's renderer set, on a real SDL window of an Xvfb
// server of the test's own, with the demo disc running: F9 reaches it and leaves it again
// without a crash, the settings text names it while it is in force, it draws at the
// internal scale the settings ask for, and it leaves nothing of its device behind.
#include "app/input/host_keys.h"
#include "app/settings/backend_settings_source.h"
#include "app/settings/renderer_settings_source.h"
#include "app/startup/host_d3d11.h"
#include "app/startup/host_setup.h"
#include "platform/gfx/dxgi_adapter.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/display/canvas_renderer.h"
#include "render/display/classic_renderer.h"
#include "render/frame_input.h"
#include "test_paths.h"

#include "app/settings/canvas_settings.h"
#include "console/guest_console.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "app/real_window.h"

namespace qv {
namespace {

TEST(D3D11RendererWindowTest, F9ReachesTheBackendAndLeavesItAgain)
{
    test::RealWindow window;
    std::string reason;
    ASSERT_TRUE(window.open(640, 480, reason)) << reason;
    test::GuestConsole console;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;

    const plat::gfx::Ref<plat::gfx::DxgiFactory> factory = plat::gfx::DxgiFactory::create();
    const int64_t liveBefore = factory->tally()->live();
    {
        test::TempFolder folder;
        HostSetup host;
        host.settingsPath = folder.write("settings.ini",
                                         "[renderer]\nbackend = classic\n[modern]\ninternal_scale = 2\nmsaa = 1\n");
        host.hooks.makeRenderers = [&factory](HostSetup& setup) {
            std::vector<std::unique_ptr<IRenderer>> made;
            made.push_back(std::make_unique<ClassicRenderer>());
            made.push_back(std::make_unique<CanvasRenderer>(std::make_unique<CanvasSettings>(setup.settings)));
            made.push_back(test::hostD3D11(setup, factory));
            return made;
        };
        testing::internal::CaptureStdout();
        ASSERT_TRUE(host.readSettings(reason)) << reason;
        ASSERT_TRUE(host.startRenderers(&console.sys, &window.host, reason)) << reason;
        HostKeyActions actions;
        host.fillKeyActions(actions);
        registerHostKeys(window.host, actions);

        const auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
                IRenderer* current = host.presentation.current();
                current->takeFrame(host.frameInput());
                window.host.pumpMessages();
                current->present({});
            }
        };
        const auto settingsText = [&] {
            std::string reply;
            EXPECT_TRUE(host.settingsCommand("", reply));
            return reply;
        };

        frames(5);
        EXPECT_NE(settingsText().find("renderer now: classic\n"), std::string::npos);
        window.host.onF9();
        window.host.onF9();
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_STREQ(host.presentation.current()->name(), "d3d11") << printed;
        EXPECT_NE(printed.find("renderer: d3d11  (have classic, canvas, d3d11)\n"), std::string::npos) << printed;
        EXPECT_NE(printed.find("d3d11: adapter Quillore software adapter (0 MB), asked for by performance\n"),
                  std::string::npos)
            << printed;
        testing::internal::CaptureStdout();
        frames(10);
        const std::string drawn = testing::internal::GetCapturedStdout();
        EXPECT_NE(settingsText().find("renderer now: d3d11\n"), std::string::npos);
        auto& d3d11 = static_cast<D3D11Renderer&>(*host.presentation.current());
        // The scale comes from the settings, and the planes are made once for it.
        EXPECT_EQ(D3D11HubProbe::options(d3d11.impl()).internalScale, 2u);
        ASSERT_TRUE(D3D11HubProbe::planes(d3d11.impl()).made().mirror);
        EXPECT_EQ(D3D11HubProbe::planes(d3d11.impl()).made().mirror->desc().width, 2048u);
        const std::string both = printed + drawn;
        const size_t line = both.find("d3d11: internal scale 2x (2048x1024), MSAA 1x, 24 MB\n");
        EXPECT_NE(line, std::string::npos) << both;
        EXPECT_EQ(both.find("d3d11: internal scale", line + 1), std::string::npos) << both;
        EXPECT_GE(D3D11HubProbe::chain(d3d11.impl()).presents(), 10u);
        EXPECT_FALSE(d3d11.impl().deviceLost());

        testing::internal::CaptureStdout();
        window.host.onF9();
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(host.presentation.current()->name(), "classic");
        EXPECT_FALSE(D3D11HubProbe::presentWindow(d3d11.impl()).visible());
        frames(5);
        EXPECT_NE(settingsText().find("renderer now: classic\n"), std::string::npos);
    }
    EXPECT_EQ(factory->tally()->live(), liveBefore) << "objects of the device left behind";
}

} // namespace
} // namespace qv
