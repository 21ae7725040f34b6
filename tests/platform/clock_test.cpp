#include "platform/clock.h"
#include "platform/fake_clock.h"

#include <gtest/gtest.h>

using namespace qv::plat;

namespace {

TEST(ClockTest, FakeSleepsAdvanceTimeExactly)
{
    FakeClock fake(1'000);
    ScopedClock installed(fake);
    EXPECT_EQ(monotonicNs(), 1'000);
    sleepNs(1'234);
    EXPECT_EQ(monotonicNs(), 2'234);
    sleepNs(0);
    sleepNs(-5);
    EXPECT_EQ(monotonicNs(), 2'234);
    sleepUntilNs(10'000);
    EXPECT_EQ(monotonicNs(), 10'000);
    // A deadline already past does not turn time back.
    sleepUntilNs(5'000);
    EXPECT_EQ(monotonicNs(), 10'000);
    fake.advance(16'666'667);
    EXPECT_EQ(monotonicNs(), 16'676'667);
}

TEST(ClockTest, SystemSleepsLastAtLeastTheirLength)
{
    const std::int64_t start = monotonicNs();
    sleepNs(2'000'000);
    const std::int64_t afterSleep = monotonicNs();
    EXPECT_GE(afterSleep - start, 2'000'000);
    sleepUntilNs(afterSleep + 1'000'000);
    EXPECT_GE(monotonicNs(), afterSleep + 1'000'000);
    // A deadline already past returns at once rather than waiting.
    sleepUntilNs(start);
}

} // namespace
