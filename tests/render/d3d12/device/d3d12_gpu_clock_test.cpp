#include "d3d12_gpu_rig.h"

#include "render/d3d12/device/d3d12_gpu_clock.h"

#include <cstring>

namespace qv::test {
namespace {

using D3D12GpuClockTest = D3D12GpuOnEachDevice;

// The ticks resolved into one slot's readback buffer.
std::vector<uint64_t> resolvedTicks(D3D12GpuRig& rig, const D3D12GpuClock& clock, uint32_t slot)
{
    D3D12HostBuffer host;
    host.resource = clock.readback(slot);
    const std::vector<uint8_t> bytes = rig.read(host, size_t(GpuClock::kPoints) * 8);
    std::vector<uint64_t> ticks(GpuClock::kPoints);
    std::memcpy(ticks.data(), bytes.data(), ticks.size() * 8);
    return ticks;
}

TEST_P(D3D12GpuClockTest, AFrameResolvesItsFixedPointsAndEveryPointUpToItsLastProbe)
{
    D3D12GpuRig rig(clockedConfig(GetParam()), false);
    D3D12GpuClock clock;
    EXPECT_FALSE(clock.working());
    clock.makeReady(rig.gpu);
    ASSERT_TRUE(clock.working());

    struct Case {
        uint32_t slot;
        int probe; // a probe point stamped, or none
        uint32_t resolved;
    };
    for (const Case c : {Case{0, -1, 52}, Case{1, 60, 61}}) {
        SCOPED_TRACE(c.resolved);
        clock.beginFrame(c.slot);
        clock.stamp(c.slot, 0);
        clock.stamp(c.slot, 1);
        if (c.probe >= 0)
            clock.stamp(c.slot, uint32_t(c.probe));
        clock.endFrame(c.slot);
        double ms[GpuClock::kPoints];
        bool valid = false;
        EXPECT_FALSE(clock.readTimes(c.slot, false, valid, ms, GpuClock::kPoints)) << "not yet submitted";
        ASSERT_TRUE(clock.readTimes(c.slot, true, valid, ms, GpuClock::kPoints));
        EXPECT_TRUE(valid);
        EXPECT_GT(ms[1], ms[0]);
        EXPECT_EQ(ms[2], 0.0) << "a point no pass stamped reads 0";
        if (c.probe >= 0) {
            EXPECT_GT(ms[c.probe], ms[1]);
        }
        const std::vector<uint64_t> ticks = resolvedTicks(rig, clock, c.slot);
        EXPECT_NE(ticks[c.resolved - 1], 0u);
        EXPECT_EQ(ticks[c.resolved], 0u) << "resolved exactly " << c.resolved;
    }
    EXPECT_NE(clock.readback(0), clock.readback(1))
        << "a slot shares no buffer with the next, which the frame still drawing holds";
    bool valid = false;
    double ms[4];
    EXPECT_FALSE(clock.readTimes(5, true, valid, ms, 4)) << "a slot never resolved";
}

// A queue that tells no frequency still takes the stamps, but no frame's times are vouched for.
TEST_P(D3D12GpuClockTest, WithoutAFrequencyEveryFrameReadsBackUnmeasured)
{
    D3D12GpuRig rig(GetParam());
    D3D12GpuClock clock;
    clock.makeReady(rig.gpu);
    ASSERT_TRUE(clock.working());
    clock.beginFrame(0);
    clock.stamp(0, 0);
    clock.stamp(0, 1);
    clock.endFrame(0);
    double ms[GpuClock::kPoints];
    bool valid = true;
    ASSERT_TRUE(clock.readTimes(0, true, valid, ms, GpuClock::kPoints));
    EXPECT_FALSE(valid);
    EXPECT_EQ(ms[1], 0.0);
}

INSTANTIATE_TEST_SUITE_P(D3D12GpuClock, D3D12GpuClockTest, ::testing::Bool(), deviceName);

} // namespace
} // namespace qv::test
