#include "render/d3d12/frame/frame_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

// Clocks the test moves by hand: the wall in nanoseconds, the thread at two cycles a
// nanosecond while it runs; each read counted.
struct HandClocks {
    static inline int64_t wall = 0;
    static inline uint64_t cycles = 0;
    static inline int reads = 0;
    static int64_t readWall()
    {
        ++reads;
        return wall;
    }
    static uint64_t readCycles()
    {
        ++reads;
        return cycles;
    }
    static void run(int64_t ns, int64_t runningNs)
    {
        wall += ns;
        cycles += uint64_t(runningNs) * 2;
    }
    static StepClocks clocks() { return {&readWall, &readCycles}; }
};

TEST(FrameStepsTest, EachMarkClosesTheTimeSinceTheLastUnderItsName)
{
    HandClocks::reads = 0;
    FrameSteps steps(HandClocks::clocks(), 2e6); // two cycles a nanosecond
    steps.begin();
    steps.mark("before the walk");
    EXPECT_EQ(HandClocks::reads, 0) << "off: no clock is read";
    EXPECT_EQ(steps.count(), 0u);

    steps.setOn(true);
    steps.begin();
    HandClocks::run(3'000'000, 1'000'000);
    steps.mark("before the walk");
    static const char* const walk = "the walk";
    HandClocks::run(2'000'000, 2'000'000);
    steps.mark(walk);
    HandClocks::run(500'000, 0);
    steps.mark(std::string("the walk").c_str()); // another address, the same text
    ASSERT_EQ(steps.count(), 2u);
    EXPECT_EQ(steps.step(0).text, "before the walk");
    EXPECT_DOUBLE_EQ(steps.step(0).wallMs, 3.0);
    EXPECT_DOUBLE_EQ(steps.step(0).threadMs, 1.0);
    EXPECT_EQ(steps.step(1).name, walk);
    EXPECT_DOUBLE_EQ(steps.step(1).wallMs, 2.5);
    EXPECT_DOUBLE_EQ(steps.step(1).threadMs, 2.0);

    // Past sixteen names the time goes to the sixteenth step.
    static const std::string names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"};
    for (const std::string& name : names) {
        HandClocks::run(1'000'000, 0);
        steps.mark(name.c_str());
    }
    ASSERT_EQ(steps.count(), 16u);
    HandClocks::run(4'000'000, 0);
    steps.mark("the seventeenth");
    EXPECT_EQ(steps.count(), 16u);
    EXPECT_EQ(steps.step(15).text, "n");
    EXPECT_DOUBLE_EQ(steps.step(15).wallMs, 5.0);

    steps.begin();
    EXPECT_EQ(steps.count(), 0u) << "a new frame starts empty";
}

// Cycles that never move give no rate: one cycle a millisecond is taken instead.
uint64_t stillCycles()
{
    return 7;
}
int64_t wallNow = 0;
int64_t movingWall()
{
    return wallNow += 100'000;
}
uint64_t cyclesNow = 0;
uint64_t cyclesAtThreeAMs()
{
    return cyclesNow += 300;
}

TEST(FrameStepsTest, TheCycleRateIsTheLargestOfThreeSpinsAndOneWhenNone)
{
    EXPECT_DOUBLE_EQ(measureCyclesPerMs({&movingWall, &stillCycles}), 1.0);
    // Each spin reads the wall five times (0.4 ms in 0.1 ms steps) between two cycle reads.
    EXPECT_NEAR(measureCyclesPerMs({&movingWall, &cyclesAtThreeAMs}), 300.0 / 0.4, 1e-6);
    EXPECT_GT(threadCyclesPerMs(), 0.0);
    EXPECT_EQ(threadCyclesPerMs(), threadCyclesPerMs()) << "measured once";
}

} // namespace
} // namespace qv::test
