#include "app/display/host_window.h"
#include "app/pacing/frame_pipeline.h"
#include "app/startup/host_setup.h"
#include "platform/window_fake.h"

#include "app/virtual_frame_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qv {
namespace {

// The host setup over a fake window, its watch asking this machine's own drivers: none of
// the vendors' libraries is here.
struct WatchedHost {
    plat::FakeWindow fake;
    HostWindow window;
    HostSetup host;

    WatchedHost()
    {
        window.window = &fake;
        host.takeWindow(window);
    }
};

TEST(HostSetupVrrTest, AMachineWithoutAVendorLibraryIsToldSoOnce)
{
    WatchedHost w;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 20000 && !w.host.noVrrSourceSaid; ++i) {
        EXPECT_EQ(w.host.askVrr(), VrrState::Unanswered);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 5; ++i)
        w.host.askVrr();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "[vrr] no driver answers - no NVIDIA driver's library on this machine (nvapi64.dll); no AMD "
                    "driver's library on this machine (atiadlxx.dll); no Intel driver's library on this machine "
                    "(ControlLib.dll)\n");
    EXPECT_EQ(w.host.vrrWatch.monitor, w.fake.monitor()) << "the watch asks about the window's own monitor";
}

TEST(HostSetupVrrTest, TheWindowsChangesAskAgainAndThePacerReportsTheDriversWord)
{
    WatchedHost w;
    const int32_t before = w.host.vrrWatch.generation;
    ASSERT_TRUE(w.window.frontChanged);
    w.window.frontChanged(true);
    w.window.frontChanged(false);
    EXPECT_EQ(w.host.vrrWatch.generation, before + 2);

    test::VirtualFrameSource source{1'000'000'000};
    FramePipeline pipeline{source};
    w.host.attachPlayer(pipeline, nullptr);
    DisplayPacer& pacer = pipeline.pacer();
    pacer.setWorldMode(true); // the modern pacing's report says the driver's word
    EXPECT_NE(pacer.report().find("\n  the driver's word on variable refresh: none - not asked yet\n"),
              std::string::npos);
}

} // namespace
} // namespace qv
