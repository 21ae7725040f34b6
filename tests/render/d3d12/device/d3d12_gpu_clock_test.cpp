#include "d3d12_gpu_rig.h"

#include "render/d3d12/device/d3d12_gpu_clock.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// A frame resolves the points its passes stamped and no other: a point no pass stamped is
// neither stamped for the resolve nor resolved, whether it lies among the spans' points or
// past them among the probes'.
TEST_P(D3D12GpuClockTest, AFrameResolvesOnlyThePointsItStamped)
{
    D3D12GpuRig rig(clockedConfig(GetParam()), false);
    D3D12GpuClock clock;
    EXPECT_FALSE(clock.working());
    clock.makeReady(rig.gpu);
    ASSERT_TRUE(clock.working());

    struct Case {
        uint32_t slot;
        std::vector<uint32_t> stamped;
    };
    // A span alone; spans apart with a gap between them; a span and a probe far past it.
    const std::vector<Case> cases = {{0, {0, 1}}, {1, {0, 1, 6, 7, 8, 9, 40, 41}}, {2, {0, 1, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        clock.beginFrame(c.slot);
        for (const uint32_t point : c.stamped)
            clock.stamp(c.slot, point);
        clock.endFrame(c.slot);
        double ms[GpuClock::kPoints];
        bool valid = false;
        EXPECT_FALSE(clock.readTimes(c.slot, false, valid, ms, GpuClock::kPoints)) << "not yet submitted";
        ASSERT_TRUE(clock.readTimes(c.slot, true, valid, ms, GpuClock::kPoints));
        EXPECT_TRUE(valid);
        const std::vector<uint64_t> ticks = resolvedTicks(rig, clock, c.slot);
        for (uint32_t point = 0; point < GpuClock::kPoints; ++point) {
            const bool stamped = std::find(c.stamped.begin(), c.stamped.end(), point) != c.stamped.end();
            if (!stamped) {
                EXPECT_EQ(ms[point], 0.0) << "point " << point << " no pass stamped reads 0";
                EXPECT_EQ(ticks[point], 0u) << "point " << point << " no pass stamped is resolved";
                continue;
            }
            EXPECT_NE(ticks[point], 0u) << "point " << point;
        }
        for (size_t i = 1; i < c.stamped.size(); ++i)
            EXPECT_GT(ms[c.stamped[i]], ms[c.stamped[i - 1]]) << "point " << c.stamped[i] << " stamped later";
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
