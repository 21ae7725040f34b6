// F2 in a real SDL window on an Xvfb server of the test's own: the screenshot file holds the
// picture the window shows.
#include "app/disc_fixture.h"
#include "app/input/host_keys.h"
#include "app/startup/host_recordings.h"
#include "app/startup/host_setup.h"
#include "console/guest_console.h"
#include "formats/bmp_reader.h"
#include "render/display/classic_renderer.h"
#include "render/frame_input.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "app/real_window.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

TEST(ScreenshotWindowTest, F2WritesThePictureTheWindowShows)
{
    test::TempFolder folder;
    test::InFolder inFolder{folder.root()};
    test::RealWindow window;
    std::string reason;
    ASSERT_TRUE(window.open(640, 480, reason)) << reason;
    test::GuestConsole console;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    HostSetup setup;
    setup.outputs = OutputNames(folder.path("program"));
    std::filesystem::create_directories(folder.path("program"));
    setup.presentation.renderers.push_back(std::make_unique<ClassicRenderer>());
    IRenderer& renderer = *setup.presentation.renderers[0];
    ASSERT_TRUE(renderer.start(&window.sdl, reason)) << reason;
    setup.machine = &console.sys;
    FrameInput frame;
    frame.gpu = &console.sys.gpu;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        frame.frame = console.sys.frameCounter;
        renderer.takeFrame(frame);
        window.host.pumpMessages();
        renderer.present({});
    }

    HostKeyActions actions;
    actions.screenshot = [&setup] { screenshotKey(setup); };
    registerHostKeys(window.host, actions);
    testing::internal::CaptureStdout();
    window.host.onF2();
    const std::string printed = testing::internal::GetCapturedStdout();
    char name[64];
    std::snprintf(name, sizeof name, "rshot_f%06llu.bmp", static_cast<unsigned long long>(frame.frame));
    const std::string path = folder.path("program/" + std::string(name));
    EXPECT_EQ(printed, "wrote " + path + " (320x240, classic)\n");

    std::vector<uint32_t> shot;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(readBmp(path, shot, width, height));
    ASSERT_EQ(width, 320u);
    ASSERT_EQ(height, 240u);
    // Each pixel of the shot is a 2 x 2 block of the 640 x 480 window.
    std::vector<uint32_t> expected(640 * 480);
    for (size_t y = 0; y < 480; ++y)
        for (size_t x = 0; x < 640; ++x)
            expected[y * 640 + x] = shot[(y / 2) * 320 + x / 2] & 0xFFFFFF;
    EXPECT_EQ(window.wrongPixels(renderer, expected), 0u) << "pixels of the window that differ from the screenshot";
    renderer.stop();
}

} // namespace
} // namespace qv
