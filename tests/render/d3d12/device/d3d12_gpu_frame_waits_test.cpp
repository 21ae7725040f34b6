#include "d3d12_gpu_rig.h"
#include "render/present/jumping_clock.h"

namespace qv::test {
namespace {

constexpr bool kFloorDevice = false;

void submitFrames(D3D12GpuRig& rig, int frames)
{
    for (int i = 0; i < frames; ++i) {
        rig.gpu.openCommandList();
        rig.gpu.submit(false);
    }
}

TEST(D3D12GpuFrameWaitsTest, TheFramesInFlightAreHeldToOneOrTwoAndFinishedFramesNeverWait)
{
    JumpingClock clock{1000 * JumpingClock::msNs};
    plat::ScopedClock installed{clock};
    D3D12GpuRig rig(kFloorDevice);
    EXPECT_TRUE(rig.gpu.waitFramesInFlight(0.0, 2)) << "nothing submitted";

    rig.softQueue().holdSignals();
    submitFrames(rig, 1);
    // One unfinished frame: two may be in flight, and 0 or 5 frames stand for one and two.
    EXPECT_TRUE(rig.gpu.waitFramesInFlight(0.0, 2));
    EXPECT_TRUE(rig.gpu.waitFramesInFlight(0.0, 5));
    EXPECT_FALSE(rig.gpu.waitFramesInFlight(0.0, 0)) << "a zero budget only looks";
    EXPECT_EQ(rig.gpu.counters().fenceWaits, 0u);

    submitFrames(rig, 1);
    const double before = clock.nowMs();
    EXPECT_FALSE(rig.gpu.waitFramesInFlight(7.5, 2)) << "the older frame is still unfinished";
    EXPECT_GE(clock.nowMs() - before, 7.5) << "the wait took its whole budget";
    EXPECT_EQ(rig.gpu.counters().fenceWaits, 1u);

    rig.softQueue().finishHeld(1);
    EXPECT_TRUE(rig.gpu.waitFramesInFlight(0.0, 2)) << "the older one finished";
    EXPECT_FALSE(rig.gpu.waitFramesInFlight(0.0, 1)) << "the newer one not yet";
    rig.gpu.setOneFrameInFlight(true);
    EXPECT_TRUE(rig.gpu.waitFramesInFlight(0.0, 1)) << "each frame is waited for by itself";
    rig.gpu.setOneFrameInFlight(false);
    rig.softQueue().finishHeld();
    EXPECT_TRUE(rig.gpu.waitFramesInFlight(0.0, 1));
}

TEST(D3D12GpuFrameWaitsTest, ThreeSecondsOfMissedWaitsAreToldOnceAWatch)
{
    JumpingClock clock{1000 * JumpingClock::msNs};
    plat::ScopedClock installed{clock};
    D3D12GpuRig rig(kFloorDevice);
    int told = 0;
    rig.gpu.setStallReporter([&] { ++told; });
    rig.softQueue().holdSignals();
    submitFrames(rig, 1);

    // Zero budgets a second apart for thirty seconds: one watch, told once.
    for (int second = 0; second <= 30; ++second) {
        EXPECT_FALSE(rig.gpu.waitFramesInFlight(0.0, 1));
        EXPECT_EQ(told, second >= 3 ? 1 : 0) << second;
        clock.advanceMs(1000);
    }
    // A gap of two seconds starts a new watch.
    clock.advanceMs(2000);
    for (int second = 0; second <= 3; ++second) {
        EXPECT_FALSE(rig.gpu.waitFramesInFlight(0.0, 1));
        clock.advanceMs(1000);
    }
    EXPECT_EQ(told, 2);
    // A wait that finds its frame finished ends the watch.
    rig.softQueue().finishHeld();
    EXPECT_TRUE(rig.gpu.waitFramesInFlight(0.0, 1));
    EXPECT_EQ(told, 2);
}

TEST(D3D12GpuFrameWaitsTest, AWaitForAFrameTheDeviceHoldsGivesUpOnceTheRunIsStopping)
{
    JumpingClock clock{1000 * JumpingClock::msNs};
    plat::ScopedClock installed{clock};
    D3D12GpuRig rig(kFloorDevice);
    int asks = 0;
    plat::gfx::DeviceWaitStop stop([&asks](double) { return ++asks == 3; });
    rig.gpu.stopWaitsWith(&stop);
    rig.softQueue().holdSignals();
    submitFrames(rig, 2);

    // No budget: the wait lasts until the frame is done, or the run is stopping.
    EXPECT_FALSE(rig.gpu.waitFramesInFlight(-1.0, 1));
    EXPECT_EQ(asks, 3);
    EXPECT_TRUE(stop.stopped());
    // From then on the fence is only looked at.
    EXPECT_FALSE(rig.gpu.waitFramesInFlight(-1.0, 1));
    EXPECT_EQ(asks, 3);
    rig.softQueue().finishHeld();
    EXPECT_TRUE(rig.gpu.waitFramesInFlight(0.0, 1));
}

} // namespace
} // namespace qv::test
