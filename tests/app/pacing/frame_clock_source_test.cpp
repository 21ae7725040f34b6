#include "app/pacing/frame_clock_source.h"
#include "app/pacing/frame_pipeline.h"

#include "platform/clock.h"
#include "platform/fake_clock.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FrameClockSourceTest, PreciseSleepsWaitTheirSpanInHundredsOfNanoseconds)
{
    plat::FakeClock fake(1'000);
    plat::ScopedClock installed(fake);
    FrameClock::RealSource source;
    source.sleepPrecise(0.0);
    source.sleepPrecise(-3.0);
    EXPECT_EQ(source.now(), 1'000);
    EXPECT_EQ(source.timerSleeps(), 0u);
    source.sleepPrecise(0.00001); // below one unit: still one
    EXPECT_EQ(source.now(), 1'100);
    source.sleepPrecise(2.25);
    EXPECT_EQ(source.now(), 1'100 + 2'250'000);
    EXPECT_EQ(source.timerSleeps(), 2u);
    source.sleepMs(2.9); // whole milliseconds
    EXPECT_EQ(source.now(), 1'100 + 2'250'000 + 2'000'000);
    source.spinUntil(0); // an instant already past returns at once
    EXPECT_FALSE(source.displayTiming(60).valid);
}

TEST(FrameClockSourceTest, DescribesItsAsks)
{
    FrameClock::RealSource source;
    EXPECT_EQ(source.describe(), "");
    EXPECT_TRUE(source.keepTimerResolution(true));
    EXPECT_EQ(
        source.describe(),
        "Windows asked, for the modern pacing: the process's timer resolution kept even while its window is hidden"
        "; 0 sleeps on a high-resolution waitable timer, 0 with Sleep where none could be made or set, 0 whose "
        "timer did not fire within a second");
    EXPECT_FALSE(source.keepTimerResolution(false));
    EXPECT_EQ(source.describe(),
              "Windows asked for nothing now (asked once and given back); the clock sleeps with Sleep");

    FrameClock::RealSource givenBackOnly;
    givenBackOnly.keepTimerResolution(false);
    EXPECT_EQ(givenBackOnly.describe(),
              "Windows asked for nothing now (asked 0 times and given back); the clock sleeps with Sleep");
}

TEST(FrameClockSourceTest, TheRunHasOneSource)
{
    FramePipeline pipeline;
    // The pacer's clock keeps time on the pipeline's own real source, and the players' pacing
    // on the pacer's clock.
    const FrameClock& clock = pipeline.pacer().clock();
    EXPECT_NE(dynamic_cast<FrameClock::RealSource*>(&clock.source()), nullptr);
    EXPECT_EQ(&pipeline.pacer().players().frameClock(), &clock);
}

} // namespace
} // namespace qv
