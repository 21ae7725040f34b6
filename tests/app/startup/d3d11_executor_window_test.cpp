// The Direct3D 11 backend on a real SDL window of an Xvfb server of the test's own, with the
// demo disc running, its device's work run on Vulkan (lavapipe) or only recorded: either way
// it starts, presents, and leaves nothing of its device behind. The host hands it the
// console's draws as captured, so the picture run on Vulkan shows the game, where the device
// that only records presents its cleared back buffer.
#include "app/settings/backend_settings_source.h"
#include "app/settings/renderer_settings_source.h"
#include "app/startup/host_d3d11.h"
#include "app/startup/host_setup.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/frame_input.h"
#include "test_paths.h"

#include "console/guest_console.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <set>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "app/real_window.h"
#include "render/d3d11/d3d11_hub_probe.h"

namespace qv {
namespace {

TEST(D3D11ExecutorWindowTest, ThePictureDrawnIsPresentedWithTheExecutorOnAndOff)
{
    struct Case {
        const char* setting;
        const char* printed;
        bool runs;
    };
    const Case cases[] = {
        {"on", "d3d11: the device's work runs on Vulkan (llvmpipe", true},
        {"off", "d3d11: the device's work is recorded, not run (renderer.executor is off)\n", false},
    };
    // The pictures read back, as the host reads them, after the same frames of the disc.
    std::vector<std::vector<uint32_t>> pictures;
    for (const Case& c : cases) {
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
            host.settingsPath = folder.write("settings.ini", std::string("[renderer]\nbackend = d3d11\nexecutor = ") +
                                                                 c.setting + "\n");
            host.hooks.makeRenderers = [&factory](HostSetup& setup) {
                std::vector<std::unique_ptr<IRenderer>> made;
                made.push_back(test::hostD3D11(setup, factory));
                return made;
            };
            testing::internal::CaptureStdout();
            ASSERT_TRUE(host.readSettings(reason)) << reason;
            ASSERT_TRUE(host.startRenderers(&console.sys, &window.host, reason)) << reason;
            IRenderer& renderer = *host.presentation.current();
            ASSERT_STREQ(renderer.name(), "d3d11");
            for (int i = 0; i < 30; ++i) {
                ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
                renderer.takeFrame(host.frameInput());
                window.host.pumpMessages();
                renderer.present({});
            }
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_NE(printed.find(c.printed), std::string::npos) << c.setting << "\n" << printed;
            EXPECT_EQ(printed.find("[vk] "), printed.find("[vk] the device's work runs on"))
                << "work the executor could not run:\n"
                << printed;

            auto& impl = static_cast<D3D11Renderer&>(renderer).impl();
            EXPECT_GE(D3D11HubProbe::chain(impl).presents(), 30u);
            EXPECT_FALSE(impl.deviceLost());
            ASSERT_EQ(bool(D3D11HubProbe::executorScope(impl)), c.runs) << c.setting;
            if (c.runs) {
                EXPECT_EQ(D3D11HubProbe::executor(impl)->skipped(), 0u);
            }
            // lavapipe draws on the CPU: the models' self-shadow takes that device's taps, and the log says so.
            EXPECT_EQ(D3D11HubProbe::options(impl).shadowTaps, c.runs ? SoftwareDefaults::kShadowTaps : 64)
                << c.setting;
            EXPECT_EQ(printed.find("the models' self-shadow filtered through 16 taps a pixel on a device that draws on "
                                   "the CPU, in place of 64") != std::string::npos,
                      c.runs)
                << c.setting;

            std::vector<uint32_t> picture;
            uint32_t width = 0, height = 0;
            ASSERT_TRUE(renderer.readPicture(picture, width, height)) << c.setting;
            ASSERT_GT(width * height, 0u);
            pictures.push_back(picture);
            renderer.stop();
        }
        EXPECT_EQ(factory->tally()->live(), liveBefore) << c.setting << ": objects of the device left behind";
    }
    ASSERT_EQ(pictures.size(), 2u);
    const auto colours = [](const std::vector<uint32_t>& picture) {
        return std::set<uint32_t>(picture.begin(), picture.end()).size();
    };
    EXPECT_GT(colours(pictures[0]), 16u) << "the picture run on Vulkan shows the game's frame";
    EXPECT_EQ(colours(pictures[1]), 1u) << "the device that only records presents one colour";
}

} // namespace
} // namespace qv
