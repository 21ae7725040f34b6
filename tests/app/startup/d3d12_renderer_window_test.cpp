// The Direct3D 12 backend in the program's renderer set, on a real SDL window of an Xvfb
// server of the test's own, with the demo disc running: F9 reaches it and leaves it again
// without a crash, it presents while in force, the present log reads from its statistics how
// long each present stayed, and it leaves nothing of its device behind;
// its frames run on Vulkan (lavapipe) and are read back whole; a device below the floor
// hands the settings' choice to d3d11 with its sentence.
#include "app/input/host_keys.h"
#include "app/pacing/present_log.h"
#include "app/settings/backend_settings_source.h"
#include "app/settings/renderer_settings_source.h"
#include "app/startup/host_setup.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_entry.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/d3d12/d3d12_hub_probe.h"
#include "render/d3d12/d3d12_renderer.h"
#include "render/display/canvas_renderer.h"
#include "render/display/classic_renderer.h"
#include "render/frame_input.h"
#include "test_paths.h"

#include "app/settings/canvas_settings.h"
#include "app/startup/window_picture.h"
#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "render/capture/scene_capture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "app/real_window.h"

namespace qv {
namespace {

namespace gfx = plat::gfx;

// The program's renderer set, its Direct3D 12 device made from the config given.
std::function<std::vector<std::unique_ptr<IRenderer>>(HostSetup&)> rendererSet(const gfx::D3d12Config& config,
                                                                               const std::filesystem::path& cache)
{
    return [config, cache](HostSetup& setup) {
        std::vector<std::unique_ptr<IRenderer>> made;
        made.push_back(std::make_unique<ClassicRenderer>());
        made.push_back(std::make_unique<CanvasRenderer>(std::make_unique<CanvasSettings>(setup.settings)));
        made.push_back(std::make_unique<D3D11Renderer>(std::make_unique<BackendSettingsSource>(setup.settings),
                                                       std::make_unique<RendererSettingsSource>(setup.settings),
                                                       setup.titleModule, setup.shaderLog));
        made.push_back(
            std::make_unique<D3D12Renderer>(std::make_unique<BackendSettingsSource>(setup.settings),
                                            std::make_unique<RendererSettingsSource>(setup.settings), setup.titleModule,
                                            std::make_unique<gfx::D3d12Entry>(gfx::DxgiSetup{}, config), cache));
        return made;
    };
}

// A real window and the demo disc booted in a console.
class D3D12RendererWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.open(640, 480, reason)) << reason;
        ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    }

    // Reads the settings' text and starts the renderer set over it, its Direct3D 12 device
    // made from the config; what the start prints is captured from here on.
    void startHost(HostSetup& host, const test::TempFolder& folder, const char* settings,
                   const gfx::D3d12Config& config)
    {
        host.settingsPath = folder.write("settings.ini", settings);
        host.hooks.makeRenderers = rendererSet(config, folder.root() / "cache");
        testing::internal::CaptureStdout();
        ASSERT_TRUE(host.readSettings(reason)) << reason;
        ASSERT_TRUE(host.startRenderers(&console.sys, &window.host, reason)) << reason;
    }
    // The same with the settings choosing this backend, which is then in force.
    void startD3D12(HostSetup& host, const test::TempFolder& folder, const gfx::D3d12Config& config)
    {
        ASSERT_NO_FATAL_FAILURE(startHost(host, folder, "[renderer]\nbackend = d3d12\n", config));
        ASSERT_STREQ(host.presentation.current()->name(), "d3d12");
    }
    // Runs console frames, each taken and presented by the renderer in force.
    void frames(HostSetup& host, int count)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
            IRenderer* current = host.presentation.current();
            current->takeFrame(host.frameInput());
            window.host.pumpMessages();
            current->present({});
        }
    }

    test::RealWindow window;
    test::GuestConsole console;
    std::string reason;
};

TEST_F(D3D12RendererWindowTest, F9ReachesTheBackendAndLeavesItAgain)
{

    const gfx::D3d12Config config;
    {
        test::TempFolder folder;
        HostSetup host;
        ASSERT_NO_FATAL_FAILURE(startHost(host, folder, "[renderer]\nbackend = classic\n", config));
        HostKeyActions actions;
        host.fillKeyActions(actions);
        registerHostKeys(window.host, actions);

        const auto settingsText = [&] {
            std::string reply;
            EXPECT_TRUE(host.settingsCommand("", reply));
            return reply;
        };

        ASSERT_NO_FATAL_FAILURE(frames(host, 3));
        for (int press = 0; press < 3; ++press)
            window.host.onF9();
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_STREQ(host.presentation.current()->name(), "d3d12") << printed;
        EXPECT_NE(printed.find("renderer: d3d12  (have classic, canvas, d3d11, d3d12)\n"), std::string::npos)
            << printed;
        ASSERT_NO_FATAL_FAILURE(frames(host, 10));
        EXPECT_NE(settingsText().find("renderer now: d3d12\n"), std::string::npos);
        auto& d3d12 = static_cast<D3D12Renderer&>(*host.presentation.current());
        EXPECT_GE(D3D12HubProbe::chain(d3d12.impl()).presents(), 10u);
        EXPECT_FALSE(D3D12HubProbe::chain(d3d12.impl()).failed());

        testing::internal::CaptureStdout();
        window.host.onF9();
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(host.presentation.current()->name(), "classic");
        ASSERT_NO_FATAL_FAILURE(frames(host, 3));
        EXPECT_NE(settingsText().find("renderer now: classic\n"), std::string::npos);
    }
    EXPECT_EQ(config.tally->live(), 0) << "objects of the device left behind";
}

TEST_F(D3D12RendererWindowTest, ItsFramesRunOnVulkanAndAreReadBackWhole)
{
    const gfx::D3d12Config config;
    {
        test::TempFolder folder;
        HostSetup host;
        // The program's settings as they come: the executor is on unless it is turned off.
        ASSERT_NO_FATAL_FAILURE(startD3D12(host, folder, config));
        IRenderer& renderer = *host.presentation.current();
        ASSERT_NO_FATAL_FAILURE(frames(host, 30));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("d3d12: the device's work runs on Vulkan (llvmpipe"), std::string::npos) << printed;
        EXPECT_EQ(printed.find(" was not run: "), std::string::npos) << "work the executor refused:\n" << printed;
        EXPECT_EQ(printed.find("[vk] the Direct3D 12 device's work did not finish"), std::string::npos) << printed;

        auto& impl = static_cast<D3D12Renderer&>(renderer).impl();
        EXPECT_GE(D3D12HubProbe::chain(impl).presents(), 30u);
        EXPECT_FALSE(D3D12HubProbe::chain(impl).failed());
        const gfx::VulkanD3d12Executor* executor = D3D12HubProbe::maker(impl).executor();
        ASSERT_NE(executor, nullptr);
        gfx::D3d12Device& device = *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device());
        EXPECT_EQ(device.executor(), executor);
        // Every draw and dispatch the frames' lists held ran on Vulkan, counted, and only the
        // newest of them kept.
        EXPECT_EQ(executor->executed(), device.work().draws().total());
        EXPECT_EQ(device.work().draws().size(), std::min<uint64_t>(device.work().draws().total(), 4096));
        EXPECT_EQ(executor->skipped(), 0u);

        // The scanned-out picture comes back from the executed lists at the window's size,
        // which the host set to a whole scale of the console's picture.
        std::vector<uint32_t> picture;
        uint32_t width = 0, height = 0;
        int32_t clientWidth = 0, clientHeight = 0;
        window.sdl.clientSize(clientWidth, clientHeight);
        ASSERT_TRUE(renderer.readPicture(picture, width, height));
        EXPECT_EQ(width, uint32_t(clientWidth));
        EXPECT_EQ(height, uint32_t(clientHeight));
        EXPECT_EQ(D3D12HubProbe::chain(impl).buffers().width(), uint32_t(clientWidth))
            << "the swap chain follows the window";
        EXPECT_EQ(picture.size(), size_t(width) * height);
        renderer.stop();
    }
    EXPECT_EQ(config.tally->live(), 0) << "objects of the device left behind";
}

// The renderer's resources go while the executor is still installed: none of what the
// frames drew is copied back to the host as the executor leaves at the renderer's end.
TEST_F(D3D12RendererWindowTest, ItsResourcesGoBeforeTheExecutorLeaves)
{
    const gfx::D3d12Config config;
    std::unique_ptr<gfx::VulkanD3d12Executor> kept;
    uint64_t broughtBefore = 0;
    {
        test::TempFolder folder;
        HostSetup host;
        ASSERT_NO_FATAL_FAILURE(startD3D12(host, folder, config));
        IRenderer& renderer = *host.presentation.current();
        ASSERT_NO_FATAL_FAILURE(frames(host, 10));
        testing::internal::GetCapturedStdout();
        auto& impl = static_cast<D3D12Renderer&>(renderer).impl();
        ASSERT_NE(D3D12HubProbe::maker(impl).executor(), nullptr);
        renderer.stop();
        // The executor itself is kept past the renderer (the scope still runs it), to be
        // asked what its leaving gave back.
        kept = std::move(D3D12HubProbe::executorSeat(impl).executor);
        broughtBefore = kept->broughtBack();
    }
    EXPECT_EQ(config.tally->live(), 0) << "objects of the device left behind";
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->broughtBack(), broughtBefore) << "resources copied back to the host as the executor left";
}

TEST_F(D3D12RendererWindowTest, TheAdvancedModeRunsOnItAndLeavesItAgain)
{
    const gfx::D3d12Config config;
    {
        test::TempFolder folder;
        HostSetup host;
        // The device tells no ray-tracing tier, so the file's ray-traced features are walked
        // in software: the backend holds none of them off, on starting or on F7.
        ASSERT_NO_FATAL_FAILURE(startHost(host, folder,
                                          "[renderer]\nbackend = d3d12\nrt_shadows = true\nrt_ao = true\n"
                                          "rt_reflections = true\nrt_gi = true\npath_tracing = on\n",
                                          config));
        ASSERT_STREQ(host.presentation.current()->name(), "d3d12");
        ASSERT_NO_FATAL_FAILURE(frames(host, 3));
        std::string text;
        ASSERT_TRUE(host.changeMode("advanced", text)) << text;
        ASSERT_STREQ(host.presentation.current()->name(), "d3d12") << text;
        const char* rayKeys[] = {"renderer.rt_shadows", "renderer.rt_ao", "renderer.rt_reflections", "renderer.rt_gi",
                                 "renderer.path_tracing"};
        for (int read = 0; read < 2; ++read) {
            for (const char* key : rayKeys) {
                EXPECT_TRUE(host.settings.getBool(key, false)) << key << " on read " << read;
                EXPECT_EQ(host.settings.keySource(key), host.settingsPath) << key << " on read " << read;
            }
            if (read == 0)
                ASSERT_TRUE(host.reloadSettings(text)) << text;
        }
        auto& d3d12 = static_cast<D3D12Renderer&>(*host.presentation.current());
        const uint64_t before = D3D12HubProbe::chain(d3d12.impl()).presents();
        ASSERT_NO_FATAL_FAILURE(frames(host, 10));
        EXPECT_GE(D3D12HubProbe::chain(d3d12.impl()).presents(), before + 10)
            << "the advanced mode's frames are presented";
        EXPECT_FALSE(D3D12HubProbe::chain(d3d12.impl()).failed());
        ASSERT_TRUE(host.changeMode("console", text)) << text;
        ASSERT_NO_FATAL_FAILURE(frames(host, 3));
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(config.tally->live(), 0) << "objects of the device left behind";
}

TEST_F(D3D12RendererWindowTest, TheRaceInTheWindowIsTheConsolesPicture)
{
    const gfx::D3d12Config config;
    {
        test::TempFolder folder;
        HostSetup host;
        test::skipDemoIntro(console);
        ASSERT_NO_FATAL_FAILURE(startD3D12(host, folder, config));
        // The host makes no capture of its own; the test attaches one as the trace command does.
        host.machine = &console.sys;
        host.sceneCapture = std::make_unique<SceneCapture>();
        console.sys.attachCapture(*host.sceneCapture);
        ASSERT_NO_FATAL_FAILURE(frames(host, 20));
        testing::internal::GetCapturedStdout();

        // The window's picture is a whole multiple of the console's, and shows its race.
        IRenderer& renderer = *host.presentation.current();
        test::WindowPicture read;
        ASSERT_TRUE(test::readWindowPicture(renderer, console.sys.gpu, read))
            << "no picture a whole multiple of the console's";
        std::printf("the race in the d3d12 window at %ux: %.2f dB, %.2f dB within a pixel\n", read.factor, read.psnr,
                    read.withinAPixel);
        // The world's 3D corners sit at their exact projection, up to a pixel or two from the
        // console's whole pixel; within a pixel the pictures agree.
        EXPECT_GE(read.psnr, 20.0) << "the race as the console shows it, not a black window";
        EXPECT_GE(read.withinAPixel, 30.0) << "the race as the console shows it, within a pixel";
        renderer.stop();
    }
    EXPECT_EQ(config.tally->live(), 0) << "objects of the device left behind";
}

TEST_F(D3D12RendererWindowTest, ThePresentLogCountsHowLongEachOfItsPresentsStayed)
{
    PresentLog log;
    const gfx::D3d12Config config;
    {
        test::TempFolder folder;
        HostSetup host;
        ASSERT_NO_FATAL_FAILURE(startD3D12(host, folder, config));
        IRenderer& renderer = *host.presentation.current();
        // Five presents asked one refresh each, then one asked two but recorded as one.
        const int32_t asked[] = {1, 1, 1, 1, 1, 2};
        for (int32_t interval : asked) {
            ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
            renderer.takeFrame(host.frameInput());
            window.host.pumpMessages();
            static_cast<void>(log.writeSync(renderer.presentStats()));
            PresentLine line;
            line.interval = 1;
            const PresentStats stats = log.writePresent(renderer, PresentAsk{interval, true}, line);
            EXPECT_TRUE(stats.statisticsValid);
            EXPECT_EQ(stats.lastPresentCount, stats.presentCount) << "the window shows each present at once";
        }
        const PresentSync last = log.writeSync(renderer.presentStats());
        EXPECT_TRUE(last.consecutive);
        EXPECT_EQ(last.refreshes, 2);
        EXPECT_EQ(log.seenShown(), 5u) << "every present after the first followed the one before";
        EXPECT_EQ(log.heldLonger(), 1u) << "the last stayed two refreshes on an interval of one";
        testing::internal::GetCapturedStdout();
        renderer.stop();
    }
    EXPECT_EQ(config.tally->live(), 0) << "objects of the device left behind";
}

TEST_F(D3D12RendererWindowTest, ADeviceBelowTheFloorHandsTheChoiceToDirect3D11)
{

    gfx::D3d12Config config;
    config.enhancedBarriers = false;
    test::TempFolder folder;
    HostSetup host;
    ASSERT_NO_FATAL_FAILURE(startHost(host, folder, "[renderer]\nbackend = d3d12\n", config));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(host.presentation.current()->name(), "d3d11");
    EXPECT_NE(printed.find("renderer d3d12: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("below the floor (docs/D3D12.md 3), without: enhanced barriers;"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("; using d3d11, and the modern mode in place of the advanced\n"), std::string::npos)
        << printed;
}

} // namespace
} // namespace qv
