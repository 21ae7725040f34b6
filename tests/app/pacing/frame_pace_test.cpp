#include "app/pacing/frame_pace.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FramePaceTest, TheFirstIntervalIsNotMeasuredAndAClearBeginsAgain)
{
    FramePace pace;
    EXPECT_TRUE(pace.restarted);
    EXPECT_EQ(pace.samples[1023].toVblankMs, -1.0);
    pace.restarted = false;
    pace.beginSample(7, 2.5);
    pace.current.waitedMs = 3.0;
    pace.store();
    pace.beginSample(8, 1.0);
    EXPECT_EQ(pace.current.waitedMs, 0.0);
    EXPECT_EQ(pace.current.toVblankMs, -1.0);
    EXPECT_EQ(pace.samples[0].frame, 7u);
    EXPECT_EQ(pace.samples[0].markGapMs, 2.5);
    EXPECT_EQ(pace.count, 1);
    pace.clear(123);
    EXPECT_EQ(pace.count, 0);
    EXPECT_TRUE(pace.restarted);
    EXPECT_EQ(pace.runStart, 123);
}

} // namespace
} // namespace qv
