#include "d3d12_gpu_rig.h"

#include <chrono>
#include <thread>

namespace qv::test {
namespace {

// Opens the list on another thread and lets one held submission finish once the open is
// seen waiting on the fence; answers whether it waited.
void openWhileHeld(D3D12GpuRig& rig)
{
    auto* fence = static_cast<plat::gfx::D3d12Fence*>(rig.gpu.fence());
    std::thread opener([&] { rig.gpu.openCommandList(); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fence->waitingEvents() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(fence->waitingEvents(), 1u) << "the open did not wait on the fence";
    rig.softQueue().finishHeld(1);
    opener.join();
}

TEST_P(D3D12GpuOnEachDevice, OneSubmissionPastTheBoundMakesTheNextOpenWaitForTheFirst)
{
    D3D12GpuRig rig(GetParam());
    rig.softQueue().holdSignals();
    const uint64_t bound = D3D12Gpu::unfinishedSubmissions;
    for (uint64_t i = 0; i < bound; ++i) {
        rig.gpu.openCommandList();
        rig.gpu.submit(true);
    }
    // As many unfinished as the bound: the open goes on without waiting.
    rig.gpu.openCommandList();
    EXPECT_EQ(rig.gpu.counters().waitsBounded, 0u);
    EXPECT_EQ(rig.gpu.submit(true), bound + 1);
    EXPECT_EQ(rig.gpu.fence()->GetCompletedValue(), 0u);

    openWhileHeld(rig);
    EXPECT_EQ(rig.gpu.counters().waitsBounded, 1u);
    EXPECT_EQ(rig.gpu.counters().fenceWaits, 1u);
    EXPECT_EQ(rig.gpu.fence()->GetCompletedValue(), 1u);
    rig.softQueue().finishHeld();
}

TEST_P(D3D12GpuOnEachDevice, OneFrameInFlightWaitsForEveryEarlierSubmission)
{
    D3D12GpuRig rig(GetParam());
    rig.softQueue().holdSignals();
    rig.gpu.openCommandList();
    rig.gpu.submit(false);
    rig.gpu.setOneFrameInFlight(true);
    openWhileHeld(rig);
    EXPECT_EQ(rig.gpu.counters().waitsSingle, 1u);
    EXPECT_EQ(rig.gpu.counters().waitsBounded, 0u);
    EXPECT_EQ(rig.gpu.frameFence()[0], 1u);
    rig.softQueue().finishHeld();
}

TEST_P(D3D12GpuOnEachDevice, ResourcesAreReleasedAtTheFenceOfTheListOpenWhenTheyWent)
{
    D3D12GpuRig rig(GetParam());
    D3D12Texture texture = rig.committed(64, 64);
    ASSERT_TRUE(texture.resource);
    // The test's own reference shows how many others hold the resource.
    D3D12Held<ID3D12Resource> watched = texture.resource;
    const auto holders = [&] {
        watched->AddRef();
        return watched->Release() - 1;
    };

    rig.softQueue().holdSignals();
    rig.gpu.openCommandList();
    rig.gpu.submit(true); // fence 1: before the texture goes
    rig.gpu.openCommandList();
    texture.reset(); // waits for this list's value, 2
    EXPECT_EQ(texture.shaderViewSlot, 0u);
    EXPECT_EQ(rig.gpu.submit(true), 2u);
    rig.softQueue().finishHeld(1);
    rig.gpu.openCommandList();
    EXPECT_EQ(rig.gpu.counters().releasesDone, 0u);
    EXPECT_EQ(holders(), 1u);
    rig.gpu.submit(true);
    rig.softQueue().finishHeld();
    rig.gpu.openCommandList();
    EXPECT_EQ(rig.gpu.counters().releasesDone, 1u);
    EXPECT_EQ(rig.gpu.deferredCount(), 0u);
    EXPECT_EQ(holders(), 0u);
}

TEST_P(D3D12GpuOnEachDevice, SubmitWithoutAnOpenListSignalsNothingAndFinishOnlyWaits)
{
    D3D12GpuRig rig(GetParam());
    EXPECT_EQ(rig.gpu.submit(false), 0u);
    rig.gpu.openCommandList();
    EXPECT_EQ(rig.gpu.submit(false), 1u);
    EXPECT_EQ(rig.gpu.submit(false), 1u);
    EXPECT_EQ(rig.gpu.counters().framesSubmitted, 1u);
    rig.gpu.finish();
    EXPECT_EQ(rig.gpu.lastSignaled(), 1u);
    EXPECT_FALSE(rig.gpu.listOpen());
}

TEST_P(D3D12GpuOnEachDevice, AllocatorsComeBackAfterTheirFence)
{
    D3D12GpuRig rig(GetParam());
    for (int i = 0; i < 5; ++i) {
        rig.gpu.openCommandList();
        rig.gpu.submit(false);
    }
    // The GPU finishes each list as it is submitted: the first allocator made is reused.
    EXPECT_EQ(rig.gpu.counters().allocatorsMade, 2u);
}

INSTANTIATE_TEST_SUITE_P(D3D12GpuTest, D3D12GpuOnEachDevice, ::testing::Bool(), deviceName);

TEST(D3D12GpuTest, SlowNotesFromAQuarterMillisecondKeepTheNewest64)
{
    D3D12GpuRig rig(false);
    rig.gpu.setFrameNumber(7);
    const uint64_t before = rig.gpu.counters().slowNoted; // the device's own making may be slow
    rig.gpu.noteSlow(0.2499, "quick");
    EXPECT_EQ(rig.gpu.counters().slowNoted, before);
    for (int i = 0; i < 70; ++i)
        rig.gpu.noteSlow(0.25, "slow " + std::to_string(i));
    ASSERT_EQ(rig.gpu.slowLog().size(), 64u);
    EXPECT_EQ(rig.gpu.slowLog().front().what, "slow 6");
    EXPECT_EQ(rig.gpu.slowLog().back().frame, 7u);
    EXPECT_EQ(rig.gpu.counters().slowNoted, before + 70);
}

TEST(D3D12GpuTest, NamedPartsKeepTheirEventsWhole)
{
    D3D12GpuRig rig(true, true);
    const std::string longName(100, 'e');
    rig.gpu.beginEvent(longName.c_str());
    rig.gpu.list()->EndEvent();
    ASSERT_EQ(rig.gpu.parts().size(), 1u);
    EXPECT_EQ(rig.gpu.parts().back().part, 1u);
    ASSERT_EQ(rig.gpu.parts().back().events.size(), 1u);
    EXPECT_EQ(rig.gpu.parts().back().events[0], longName);
    for (int i = 0; i < 40; ++i) {
        rig.gpu.submit(true);
        rig.gpu.openCommandList();
    }
    EXPECT_EQ(rig.gpu.parts().size(), 32u);
    EXPECT_EQ(rig.gpu.parts().back().part, 41u);
}

TEST(D3D12GpuTest, HresultTextIsEightUpperCaseDigits)
{
    EXPECT_EQ(hresultText(E_OUTOFMEMORY), "0x8007000E");
    EXPECT_EQ(hresultText(S_OK), "0x00000000");
}

} // namespace
} // namespace qv::test
