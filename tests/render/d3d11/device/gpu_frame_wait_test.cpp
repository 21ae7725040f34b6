// The wait for the GPU's earlier frames, on the software device's event queries and a
// fake clock: what it answers, what it counts, and when a run of run-outs is reported.
#include "render/d3d11/device/gpu_frame_wait.h"

#include "platform/clock.h"
#include "platform/clock_backend.h"
#include "platform/fake_clock.h"
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_shared.h"
#include "platform/gfx/dxgi_adapter.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;
constexpr int64_t kMs = 1000000;

class GpuFrameWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory = gfx::DxgiFactory::create();
        gfx::Ref<gfx::DxgiAdapter> adapter;
        ASSERT_EQ(factory->enumAdapters(0, adapter), gfx::Result::Ok);
        ASSERT_EQ(adapter->createD3d11Device(device, context), gfx::Result::Ok);
        ASSERT_TRUE(wait.makeFrameQueries(device.get()));
    }

    void notReadyFor(uint32_t reads, gfx::Result failure = gfx::Result::Ok)
    {
        gfx::D3d11QueryScript script;
        script.notReadyReads = reads;
        script.failure = failure;
        device->shared()->setQueryScript(script);
    }

    plat::FakeClock clock{1000 * kMs};
    plat::ScopedClock installed{clock};
    gfx::Ref<gfx::DxgiFactory> factory;
    gfx::Ref<gfx::D3d11Device> device;
    gfx::Ref<gfx::D3d11Context> context;
    GpuFrameWait wait;
};

TEST_F(GpuFrameWaitTest, NothingToWaitForUntilEnoughFramesAreMarked)
{
    notReadyFor(1000000);
    wait.markFrame(*context);
    EXPECT_TRUE(wait.waitForGpuFrames(*context, 2, 0.0));
    EXPECT_EQ(wait.ranOut, 0u);
    wait.markFrame(*context);
    EXPECT_FALSE(wait.waitForGpuFrames(*context, 2, 0.0));
    EXPECT_EQ(wait.ranOut, 1u);
    EXPECT_EQ(wait.waitsSlept, 0u) << "a wait with no time does not sleep";
}

TEST_F(GpuFrameWaitTest, AFrameThatFinishesWhileWaitingIsWaitedFor)
{
    struct Case {
        uint32_t notReady;
        double ms;
        bool answer;
        uint64_t slept;
    };
    const Case cases[] = {{0, 5.0, true, 0}, {3, 5.0, true, 1}, {100, 5.0, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notReady);
        GpuFrameWait fresh;
        ASSERT_TRUE(fresh.makeFrameQueries(device.get()));
        fresh.markFrame(*context);
        fresh.markFrame(*context);
        notReadyFor(c.notReady);
        const int64_t start = plat::monotonicNs();
        EXPECT_EQ(fresh.waitForGpuFrames(*context, 2, c.ms), c.answer);
        EXPECT_EQ(fresh.waitsSlept, c.slept);
        EXPECT_EQ(fresh.ranOut, c.answer ? 0u : 1u);
        // Sleeps of at most a quarter of a millisecond, so it never overshoots by more.
        EXPECT_LE(plat::monotonicNs() - start, int64_t(c.ms * kMs) + kMs / 4);
    }
}

TEST_F(GpuFrameWaitTest, AQueryErrorIsCountedAndEndsTheWait)
{
    wait.markFrame(*context);
    wait.markFrame(*context);
    notReadyFor(0, gfx::Result::DeviceRemoved);
    EXPECT_TRUE(wait.waitForGpuFrames(*context, 2, 5.0));
    EXPECT_EQ(wait.markerErrors, 1u);
}

TEST_F(GpuFrameWaitTest, RunOutsAreReportedOncePerRun)
{
    notReadyFor(1000000);
    for (int i = 0; i < 4; ++i)
        wait.markFrame(*context);
    struct Step {
        int64_t afterMs;
        bool reported;
    };
    // Run-outs a second apart: reported three seconds into the run, once; a gap of two
    // seconds starts a new run, reported again three seconds into it.
    const Step steps[] = {{0, false},    {1000, false}, {1000, false}, {1000, true}, {500, false},
                          {2000, false}, {1000, false}, {1000, false}, {1000, true}};
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        clock.advance(step.afterMs * kMs);
        EXPECT_FALSE(wait.waitForGpuFrames(*context, 2, 0.0));
        EXPECT_EQ(wait.takeReport(), step.reported);
    }
}

TEST_F(GpuFrameWaitTest, TheFramesBackAreHeldInsideTheRing)
{
    notReadyFor(1000000);
    wait.markFrame(*context);
    EXPECT_FALSE(wait.waitForGpuFrames(*context, 0, 0.0)) << "0 frames back waits for the last frame";
    wait.markFrame(*context);
    wait.markFrame(*context);
    EXPECT_FALSE(wait.waitForGpuFrames(*context, 9, 0.0)) << "more than three back waits for three back";
}

TEST(GpuFrameWaitQueriesTest, RefusedQueriesLeaveNothingToWaitOnForGood)
{
    const gfx::Ref<gfx::DxgiFactory> factory = gfx::DxgiFactory::create();
    gfx::Ref<gfx::DxgiAdapter> adapter;
    gfx::Ref<gfx::D3d11Device> device;
    gfx::Ref<gfx::D3d11Context> context;
    ASSERT_EQ(factory->enumAdapters(0, adapter), gfx::Result::Ok);
    ASSERT_EQ(adapter->createD3d11Device(device, context), gfx::Result::Ok);
    device->script().refuseCallNumber(3);
    GpuFrameWait wait;
    EXPECT_FALSE(wait.makeFrameQueries(device.get()));
    device->script().clear();
    EXPECT_FALSE(wait.makeFrameQueries(device.get())) << "tried once only";
    EXPECT_FALSE(wait.ready());
    GpuFrameWait noDevice;
    EXPECT_FALSE(noDevice.makeFrameQueries(nullptr));
}

} // namespace
} // namespace qv
