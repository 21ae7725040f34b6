// The demo's race in the modern mode, on a real SDL window of an Xvfb server of the test's
// own: F9 turns to the Direct3D 11 backend, whose picture is the race's, F2 writes that
// picture, and F9 goes on to the next renderer.
#include "app/disc_fixture.h"
#include "app/input/host_keys.h"
#include "app/settings/backend_settings_source.h"
#include "app/settings/renderer_settings_source.h"
#include "app/startup/host_d3d11.h"
#include "app/startup/host_recordings.h"
#include "app/startup/host_setup.h"
#include "app/startup/window_picture.h"
#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "formats/bmp_reader.h"
#include "platform/gfx/dxgi_adapter.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/display/classic_renderer.h"
#include "render/frame_input.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "app/real_window.h"

#include <filesystem>

namespace qv {
namespace {

TEST(D3D11RaceWindowTest, F9ShowsTheRaceInTheModernModeAndF2WritesIt)
{
    test::TempFolder folder;
    test::InFolder inFolder{folder.root()};
    test::RealWindow window;
    std::string reason;
    ASSERT_TRUE(window.open(640, 480, reason)) << reason;
    test::GuestConsole console;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    test::skipDemoIntro(console);

    const plat::gfx::Ref<plat::gfx::DxgiFactory> factory = plat::gfx::DxgiFactory::create();
    HostSetup host;
    host.outputs = OutputNames(folder.path("program"));
    std::filesystem::create_directories(folder.path("program"));
    host.settingsPath = folder.write("settings.ini",
                                     "[renderer]\nbackend = classic\n[modern]\ninternal_scale = 2\nmsaa = 1\n");
    host.hooks.makeRenderers = [&factory](HostSetup& setup) {
        std::vector<std::unique_ptr<IRenderer>> made;
        made.push_back(std::make_unique<ClassicRenderer>());
        made.push_back(test::hostD3D11(setup, factory));
        return made;
    };
    testing::internal::CaptureStdout();
    ASSERT_TRUE(host.readSettings(reason)) << reason;
    ASSERT_TRUE(host.startRenderers(&console.sys, &window.host, reason)) << reason;
    host.machine = &console.sys;
    // The host makes no capture of its own yet (the trace command and the debug port do);
    // the test attaches one as they do, so the modern mode has the frame's draws.
    host.sceneCapture = std::make_unique<SceneCapture>();
    console.sys.attachCapture(*host.sceneCapture);
    HostKeyActions actions;
    host.fillKeyActions(actions);
    actions.screenshot = [&host] { screenshotKey(host); };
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

    frames(3);
    window.host.onF9();
    testing::internal::GetCapturedStdout();
    ASSERT_STREQ(host.presentation.current()->name(), "d3d11");
    frames(20);

    // The picture read back is the console's, taken up to the window, as the modern mode draws
    // it at twice the console's resolution.
    IRenderer& modern = *host.presentation.current();
    test::WindowPicture read;
    ASSERT_TRUE(test::readWindowPicture(modern, console.sys.gpu, read))
        << "no picture a whole multiple of the console's";
    ASSERT_GE(read.factor, 2u);
    std::printf("the race in the window at %ux: %.2f dB, %.2f dB within a pixel\n", read.factor, read.psnr,
                read.withinAPixel);
    EXPECT_GE(read.psnr, 22.0) << "the race as the console shows it";
    EXPECT_GE(read.withinAPixel, 28.0) << "the race as the console shows it, within a pixel";

    testing::internal::CaptureStdout();
    window.host.onF2();
    const std::string printed = testing::internal::GetCapturedStdout();
    char name[64];
    std::snprintf(name, sizeof name, "rshot_f%06llu.bmp", static_cast<unsigned long long>(console.sys.frameCounter));
    const std::string path = folder.path("program/" + std::string(name));
    const std::vector<uint32_t>& picture = read.pixels;
    const uint32_t width = read.width, height = read.height;
    EXPECT_EQ(printed, "wrote " + path + " (" + std::to_string(width) + "x" + std::to_string(height) + ", d3d11)\n");
    std::vector<uint32_t> shot;
    uint32_t shotWidth = 0, shotHeight = 0;
    ASSERT_TRUE(readBmp(path, shot, shotWidth, shotHeight));
    ASSERT_EQ(shotWidth, width);
    ASSERT_EQ(shotHeight, height);
    size_t wrong = 0;
    for (size_t i = 0; i < shot.size(); ++i)
        wrong += (shot[i] & 0xFFFFFF) != (picture[i] & 0xFFFFFF) ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "pixels of the shot that differ from the picture read back";

    testing::internal::CaptureStdout();
    window.host.onF9();
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(host.presentation.current()->name(), "classic");
    frames(3);
    // The renderers let go of the capture before the host does.
    for (const std::unique_ptr<IRenderer>& renderer : host.presentation.renderers)
        renderer->stop();
}

} // namespace
} // namespace qv
