#include "render/d3d11/device/d3d11_gpu_clock.h"

#include "platform/d3d11_fixture.h"
#include "render/present/gpu_timing.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

using plat::gfx::D3d11QueryScript;
using Span = GpuTiming::Span;

class D3D11GpuClockTest : public plat::gfx::test::D3d11Fixture {
protected:
    void SetUp() override
    {
        D3d11Fixture::SetUp();
        // A timestamp every millisecond: each stamp is one tick of a 1000 Hz clock later.
        script.disjoint = false;
        script.frequency = 1000;
        script.ticksPerStamp = 1;
        device->shared()->setQueryScript(script);
        ASSERT_TRUE(clock.makeQueries(*device, *context));
        timing.setClock(&clock);
    }

    D3d11QueryScript script;
    D3D11GpuClock clock;
    GpuTiming timing;
};

TEST_F(D3D11GpuClockTest, ReadsStampedPointsInMillisecondsAndUnstampedOnesAsZero)
{
    clock.beginFrame(3);
    clock.stamp(3, 0);
    clock.stamp(3, 179);
    clock.endFrame(3);
    std::array<double, GpuClock::kPoints> ms{};
    ms.fill(-1.0);
    bool valid = false;
    ASSERT_TRUE(clock.readTimes(3, false, valid, ms.data(), GpuClock::kPoints));
    EXPECT_TRUE(valid);
    EXPECT_DOUBLE_EQ(ms[0], 1.0);
    EXPECT_DOUBLE_EQ(ms[179], 2.0);
    EXPECT_EQ(ms[1], 0.0);
    EXPECT_EQ(ms[52], 0.0);
    EXPECT_TRUE(device->messages().empty());
}

TEST_F(D3D11GpuClockTest, ResultsNotReadyAnswerFalseWithoutWaitAndAreAskedForAgainWithIt)
{
    script.notReadyReads = 3;
    device->shared()->setQueryScript(script);
    clock.beginFrame(0);
    clock.stamp(0, 4);
    clock.endFrame(0);
    std::array<double, GpuClock::kPoints> ms{};
    bool valid = false;
    EXPECT_FALSE(clock.readTimes(0, false, valid, ms.data(), GpuClock::kPoints));
    EXPECT_TRUE(clock.readTimes(0, true, valid, ms.data(), GpuClock::kPoints));
    EXPECT_TRUE(valid);
    EXPECT_DOUBLE_EQ(ms[4], 1.0);
}

TEST_F(D3D11GpuClockTest, AFailingQueryFailsTheRead)
{
    clock.beginFrame(0);
    clock.endFrame(0);
    script.failure = plat::gfx::Result::DeviceRemoved;
    device->shared()->setQueryScript(script);
    std::array<double, GpuClock::kPoints> ms{};
    bool valid = true;
    EXPECT_FALSE(clock.readTimes(0, true, valid, ms.data(), GpuClock::kPoints));
}

TEST_F(D3D11GpuClockTest, ARefusedQueryLeavesTheClockNotWorkingUntilMadeAgain)
{
    D3D11GpuClock fresh;
    EXPECT_FALSE(fresh.working());
    device->script().refuseCallNumber(GpuClock::kSlots * (GpuClock::kPoints + 1)); // the very last
    EXPECT_FALSE(fresh.makeQueries(*device, *context));
    EXPECT_FALSE(fresh.working());
    GpuTiming idle;
    idle.setClock(&fresh);
    idle.beginFrame();
    EXPECT_FALSE(idle.frameOpen());
    EXPECT_TRUE(fresh.makeQueries(*device, *context));
    EXPECT_TRUE(fresh.working());
}

// One frame through the ledger on the software device, and what it adds to the totals.
TEST_F(D3D11GpuClockTest, AccumulateCases)
{
    struct Case {
        const char* name;
        bool disjoint;
        uint64_t frequency;
        std::function<void(GpuTiming&)> frame;
        uint64_t lost;
        double sceneMs, modelsMs, topLevelMs;
        uint64_t probeFrames;
        double probeMs; // of the label "p"
        uint64_t probeLabelFrames;
        uint64_t sceneFrames; // the frames that measured the scene's span
    };
    const auto nested = [](GpuTiming& t) {
        t.beginSpan(Span::Scene);  // 1
        t.beginSpan(Span::Models); // 2
        t.endSpan(Span::Models);   // 3
        t.endSpan(Span::Scene);    // 4
    };
    const Case cases[] = {
        {"a disjoint frame", true, 1000, nested, 1, 0, 0, 0, 0, 0, 0, 0},
        {"a frequency of 0", false, 0, nested, 1, 0, 0, 0, 0, 0, 0, 0},
        {"a nested span", false, 1000, nested, 0, 3, 1, 3, 0, 0, 0, 1},
        {"a span ended before it began", false, 1000,
         [](GpuTiming& t) {
             t.beginSpan(Span::Scene); // 1
             t.endSpan(Span::Scene);   // 2
             t.beginSpan(Span::Scene); // 3: later than the end
         },
         0, 0, 0, 0, 0, 0, 0, 1},
        {"one probe stamp", false, 1000, [](GpuTiming& t) { t.probe("p"); }, 0, 0, 0, 0, 0, 0, 0, 0},
        {"one name stamped twice", false, 1000,
         [](GpuTiming& t) {
             t.probe("start"); // 1
             t.probe("p");     // 2
             t.beginSpan(Span::Scene);
             t.endSpan(Span::Scene); // 4
             t.probe("p");           // 5
         },
         0, 1, 0, 1, 1, 1 + 3, 1, 1},
    };
    for (const Case& c : cases) {
        script.disjoint = c.disjoint;
        script.frequency = c.frequency;
        device->shared()->setQueryScript(script);
        GpuTiming t;
        t.setClock(&clock);
        t.setProbes(true);
        t.beginFrame();
        c.frame(t);
        t.endFrame();
        t.readBack(true);
        EXPECT_EQ(t.framesRead(), 1u) << c.name;
        EXPECT_EQ(t.framesLost(), c.lost) << c.name;
        EXPECT_EQ(t.framesCounted(), 1 - c.lost) << c.name;
        EXPECT_DOUBLE_EQ(t.spanMs(Span::Scene), c.sceneMs) << c.name;
        EXPECT_DOUBLE_EQ(t.spanMs(Span::Models), c.modelsMs) << c.name;
        EXPECT_DOUBLE_EQ(t.topLevelMs(), c.topLevelMs) << c.name;
        EXPECT_EQ(t.spanFrames(Span::Scene), c.sceneFrames) << c.name;
        EXPECT_EQ(t.probeFrames(), c.probeFrames) << c.name;
        double probeMs = 0.0;
        uint64_t labelFrames = 0;
        for (const auto& total : t.probeTotals()) {
            if (total.label == "p") {
                probeMs = total.ms;
                labelFrames = total.frames;
            }
        }
        EXPECT_DOUBLE_EQ(probeMs, c.probeMs) << c.name;
        EXPECT_EQ(labelFrames, c.probeLabelFrames) << c.name;
    }
    EXPECT_TRUE(device->messages().empty());
}

} // namespace
} // namespace qv
