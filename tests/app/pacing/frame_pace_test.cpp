#include "app/pacing/frame_pace.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FramePaceTest, TheFirstIntervalIsNotMeasuredAndAClearBeginsAgain)
{
    FramePace pace(0);
    pace.beginSample(6, 0.0);
    EXPECT_FALSE(pace.takeTick(16'000'000, true, 3.0, -1.0)) << "no tick before it";
    pace.finishSample(0.0, false, 0, false);
    EXPECT_EQ(pace.count(), 0);

    pace.beginSample(7, 2.5);
    ASSERT_TRUE(pace.takeTick(33'000'000, true, 3.0, 1.5));
    pace.finishSample(0.25, true, 240, true);
    ASSERT_EQ(pace.count(), 1);
    const FramePace::Sample& kept = pace.held(0);
    EXPECT_EQ(kept.frame, 7u);
    EXPECT_EQ(kept.markGapMs, 2.5);
    EXPECT_EQ(kept.sinceStartMs, 33.0);
    EXPECT_EQ(kept.intervalMs, 17.0);
    EXPECT_EQ(kept.waitedMs, 3.0);
    EXPECT_EQ(kept.toVblankMs, 1.5);
    EXPECT_EQ(kept.presentLagMs, 0.25);
    EXPECT_TRUE(kept.hasCommands);
    EXPECT_EQ(kept.displayLine, 240);
    EXPECT_EQ(pace.lastTick(), 33'000'000);

    // An unpaced tick, and one after a restart, measure nothing.
    pace.beginSample(8, 1.0);
    EXPECT_FALSE(pace.takeTick(50'000'000, false, 0.0, -1.0));
    pace.restart();
    pace.beginSample(9, 1.0);
    EXPECT_FALSE(pace.takeTick(66'000'000, true, 0.0, -1.0));

    pace.clear(123);
    EXPECT_EQ(pace.count(), 0);
    EXPECT_EQ(pace.runStart(), 123);
    pace.beginSample(10, 1.0);
    EXPECT_FALSE(pace.takeTick(83'000'000, true, 0.0, -1.0)) << "a clear begins again";
}

TEST(FramePaceTest, TheRingKeepsTheNewest1024OldestFirst)
{
    FramePace pace(0);
    for (uint64_t frame = 0; frame < 1030; ++frame) {
        FramePace::Sample sample;
        sample.frame = frame;
        pace.keep(sample);
    }
    ASSERT_EQ(pace.count(), FramePace::capacity);
    EXPECT_EQ(pace.held(0).frame, 6u);
    EXPECT_EQ(pace.held(FramePace::capacity - 1).frame, 1029u);
}

} // namespace
} // namespace qv
