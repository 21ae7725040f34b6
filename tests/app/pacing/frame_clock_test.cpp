#include "app/pacing/frame_clock.h"

#include "app/virtual_frame_source.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using test::VirtualFrameSource;

TEST(FrameClockTest, SixtyExactTicksTakeExactlyOneSecond)
{
    VirtualFrameSource source(5'000'000'000);
    FrameClock clock(source);
    clock.setExactTicks(true);
    const int64_t start = source.now();
    double waited = 0;
    for (int i = 0; i < 60; ++i)
        waited += clock.tick();
    EXPECT_EQ(clock.state().nextTick - start, 1'000'000'000);
    EXPECT_EQ(source.now() - start, 1'000'000'000);
    EXPECT_EQ(clock.state().remainder, 0);
    EXPECT_NEAR(waited, 1000.0, 1e-6);
    EXPECT_EQ(clock.state().lockText, "its ticks its own, whatever the display does");
    // Every sleep stops 1.5 ms short of its tick and the rest is spun.
    EXPECT_EQ(clock.state().total.count, 60u);
    EXPECT_EQ(clock.state().total.preciseCount, 0u);
}

TEST(FrameClockTest, PlainTicksAreSixteenPointSixSixSevenMilliseconds)
{
    VirtualFrameSource source;
    FrameClock clock(source);
    for (int i = 0; i < 3; ++i)
        clock.tick();
    EXPECT_EQ(source.now(), 3 * 16'667'000);
}

TEST(FrameClockTest, APassedTickRestartsOnlyWhenMoreThanATickBehind)
{
    VirtualFrameSource source;
    FrameClock clock(source);
    source.clock.advance(20'000'000); // the tick at 16.667 ms passed 3.3 ms ago
    EXPECT_EQ(clock.tick(), 0.0);
    EXPECT_EQ(clock.state().restarts, 0u);
    EXPECT_EQ(clock.state().nextTick, 16'667'000);
    EXPECT_EQ(clock.state().toVblankMs, -1.0);
    source.clock.advance(40'000'000); // now 60 ms; the next tick, 33.334 ms, is 26.7 ms behind
    EXPECT_EQ(clock.tick(), 0.0);
    EXPECT_EQ(clock.state().restarts, 1u);
    EXPECT_EQ(clock.state().nextTick, source.now());
}

// The tick's place within the display's refresh, in ms after the last vblank.
double phaseOf(const FrameClock& clock, const VirtualFrameSource& source)
{
    const double t = double(clock.state().nextTick) / 1e6 - source.firstVblankMs;
    return std::fmod(t, source.periodMs);
}

struct LockCase {
    double hz;
    double startPhaseMs; // the first tick's place after a vblank
    int refreshesPerFrame;
};

class FrameClockLockTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(FrameClockLockTest, NudgesTheTickToItsLeadBeforeAVblank)
{
    const LockCase c = GetParam();
    VirtualFrameSource source(1'000'000'000);
    source.periodMs = 1000.0 / c.hz;
    // The first tick falls startPhaseMs after a vblank.
    source.firstVblankMs = double(source.now() + FrameClock::tickNs) / 1e6 - c.startPhaseMs;
    FrameClock clock(source);
    const double target = source.periodMs - 4.0;

    int ticks = 0;
    int fullSteps = 0;
    bool everLocked = false;
    while (ticks < 100 && !everLocked) {
        clock.tick();
        ++ticks;
        EXPECT_TRUE(clock.state().nudged);
        EXPECT_EQ(clock.state().timing.refreshesPerFrame, c.refreshesPerFrame);
        EXPECT_LE(std::fabs(clock.state().stepMs), 0.25);
        if (std::fabs(clock.state().stepMs) == 0.25)
            ++fullSteps;
        everLocked = clock.state().locked;
    }
    EXPECT_TRUE(everLocked);
    EXPECT_EQ(clock.state().leadMs, 4.0);
    EXPECT_LT(std::fabs(clock.state().phaseMs), 0.25);
    EXPECT_NEAR(phaseOf(clock, source), target, 0.25);
    // The tick moves at most 0.25 ms a tick, so it takes many ticks to close the gap.
    EXPECT_GE(fullSteps, int(std::fabs(c.startPhaseMs - target) / 0.25) / 2);
    // A locked clock stays locked.
    for (int i = 0; i < 20; ++i) {
        clock.tick();
        EXPECT_TRUE(clock.state().locked);
    }
    EXPECT_EQ(clock.state().lockText, "not yet asked");
    EXPECT_LT(clock.state().driftMs, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Displays, FrameClockLockTest,
                         ::testing::Values(LockCase{60.0, 2.0, 1}, LockCase{120.0, 1.0, 2}));

TEST(FrameClockTest, SixtyHertzTickTwoMillisecondsAfterAVblankMovesEarlierAQuarterATime)
{
    VirtualFrameSource source;
    source.periodMs = 1000.0 / 60;
    source.firstVblankMs = 16.667 - 2.0;
    FrameClock clock(source);
    clock.tick();
    EXPECT_NEAR(clock.state().phaseMs, 6.0, 0.01);
    EXPECT_EQ(clock.state().stepMs, -0.25);
    EXPECT_EQ(clock.state().nextTick, 16'667'000 - 250'000);
    EXPECT_FALSE(clock.state().locked);
}

TEST(FrameClockTest, A144HertzDisplayIsNotNudged)
{
    VirtualFrameSource source;
    source.periodMs = 1000.0 / 144;
    FrameClock clock(source);
    clock.tick();
    EXPECT_FALSE(clock.state().nudged);
    EXPECT_FALSE(clock.state().locked);
    EXPECT_EQ(clock.state().stepMs, 0.0);
    EXPECT_EQ(clock.state().nextTick, 16'667'000);
    EXPECT_EQ(clock.state().lockText, "the display refreshes every 6.944 ms, not a whole number of times a tick");
}

TEST(FrameClockTest, LockTextsWhenTheLockCannotWork)
{
    VirtualFrameSource source;
    FrameClock clock(source);
    clock.tick();
    EXPECT_EQ(clock.state().lockText, "the compositor gave no refresh to keep it against");
    EXPECT_EQ(clock.state().toVblankMs, -1.0);
    source.periodMs = 1000.0 / 60;
    clock.setLockOn(false);
    clock.tick();
    EXPECT_EQ(clock.state().lockText, "kept off (`frametime lock off`)");
    EXPECT_FALSE(clock.state().nudged);
}

TEST(FrameClockTest, DisplayTimingFromTheCompositor)
{
    struct Case {
        double periodMs;
        int32_t hz;
        bool valid;
        double expectPeriod;
        int32_t perFrame;
    };
    const Case cases[] = {
        {16.0, 60, true, 1000.0 / 60, 1}, // 0.667 ms off the nominal period: the rate wins
        {16.6, 60, true, 16.6, 1},        // within 1%: the compositor's period stands
        {1000.0 / 144, 0, true, 1000.0 / 144, 0},
        {1000.0 / 120, 0, true, 1000.0 / 120, 2},
        {1000.0 / 240, 0, true, 1000.0 / 240, 4},
        {1.0, 0, false, 0, 0},
        {100.0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto t = FrameClock::DisplayTiming::fromCompositor(c.periodMs, 50.0, c.hz);
        EXPECT_EQ(t.valid, c.valid) << c.periodMs;
        EXPECT_NEAR(t.periodMs, c.expectPeriod, 1e-9) << c.periodMs;
        EXPECT_EQ(t.refreshesPerFrame, c.perFrame) << c.periodMs;
        EXPECT_EQ(t.vblankMs, c.valid ? 50.0 : 0.0);
    }
}

TEST(FrameClockTest, MsToVblankCountsToTheNextRefresh)
{
    VirtualFrameSource source;
    source.periodMs = 10.0;
    source.firstVblankMs = 3.0;
    FrameClock clock(source);
    source.clock.advance(25'000'000); // 2 ms after the vblank at 23 ms
    EXPECT_NEAR(clock.msToVblank(), 8.0, 1e-9);
}

TEST(FrameClockTest, SleepsAreCountedPerSecondWithTheirOvershoot)
{
    VirtualFrameSource source;
    FrameClock clock(source);
    clock.sleep(2.5); // a coarse sleep of whole ms: 0.5 ms short, an overshoot of -0.5
    clock.usePreciseSleeps(true);
    clock.sleep(3.0);
    const auto& s = clock.state().seconds[0];
    EXPECT_EQ(clock.state().secondHeld[0], 0);
    EXPECT_EQ(s.count, 2u);
    EXPECT_EQ(s.preciseCount, 1u);
    EXPECT_NEAR(s.overshootTotalMs, -0.5, 1e-9);
    EXPECT_NEAR(s.overshootMaxMs, 0.0, 1e-9);
    source.clock.advance(60'000'000'000); // a minute on: the same slot holds a new second
    clock.sleep(1.0);
    EXPECT_EQ(clock.state().secondHeld[0], 60);
    EXPECT_EQ(clock.state().seconds[0].count, 1u);
    EXPECT_EQ(clock.state().total.count, 3u);
    EXPECT_EQ(clock.state().firstSecond, 0);
}

TEST(FrameClockTest, TheWorldsTimeSnapsToTheDisplaysGrid)
{
    FrameClock::DisplayTiming timing;
    timing.valid = true;
    timing.periodMs = 10.0;
    timing.vblankMs = 3.0;
    EXPECT_EQ(snapToVblank(27.0, false, false, 0.0, timing), 27.0);
    EXPECT_EQ(snapToVblank(27.0, true, false, 0.0, timing), 23.0); // 32 falls back to the vblank at 23
    EXPECT_EQ(snapToVblank(29.0, true, false, 0.0, timing), 33.0); // 34 is past the vblank at 33
    EXPECT_EQ(snapToVblank(27.0, true, true, 31.0, timing), 33.0); // the capped slot lies within half a refresh
    EXPECT_EQ(snapToVblank(27.0, true, true, 33.0, timing), 23.0); // not within it
    timing.valid = false;
    EXPECT_EQ(snapToVblank(27.0, true, false, 0.0, timing), 32.0);
}

TEST(FrameClockTest, TheFrameRateLimitsSlotsKeepUpWithNow)
{
    EXPECT_EQ(nextSlot(100.0, 0.0, 250.0), 250.0);
    EXPECT_EQ(nextSlot(100.0, 20.0, 110.0), 120.0);
    EXPECT_EQ(nextSlot(100.0, 20.0, 131.0), 140.0); // 120 is more than half a step behind
    EXPECT_EQ(nextSlot(100.0, 20.0, 1000.0), 1000.0);
    EXPECT_EQ(nextSlot(100.0, 20.0, 1011.0), 1020.0);
}

} // namespace
} // namespace qv
