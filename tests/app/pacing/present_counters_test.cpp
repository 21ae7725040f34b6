#include "app/pacing/present_counters.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PresentCountersTest, OnlyWhatGrewIsCountedAndASumOnlyWithItsCount)
{
    PresentCounters then;
    then.lateTicks = 5;
    then.worldPresents = 100;
    then.costSumMs = 40.0;
    then.costCount = 10;
    then.lateTotal = 3.0;
    then.lateCount = 7;
    PresentCounters now = then;
    now.lateTicks = 8;
    now.worldPresents = 90; // went down: adds nothing
    now.costSumMs = 52.0;
    now.costCount = 12;
    now.lateTotal = 9.0; // its count did not grow: adds nothing
    const PresentCounters g = counterGrowth(now, then);
    EXPECT_EQ(g.lateTicks, 3u);
    EXPECT_EQ(g.worldPresents, 0u);
    EXPECT_EQ(g.costSumMs, 12.0);
    EXPECT_EQ(g.costCount, 2u);
    EXPECT_EQ(g.lateTotal, 0.0);
    EXPECT_EQ(g.lateCount, 0u);

    PresentCounters sum = g;
    addCounters(sum, g);
    EXPECT_EQ(sum.lateTicks, 6u);
    EXPECT_EQ(sum.costSumMs, 24.0);
    EXPECT_EQ(sum.costCount, 4u);
}

TEST(PresentCountersTest, TheSumOfTheLastSecondsTakesOnlyEntriesOfThoseSeconds)
{
    CounterSeconds table;
    for (int64_t s = 100; s < 110; ++s) {
        CounterSecond& entry = table[size_t(s % 60)];
        entry.second = s;
        entry.counters.worldPresents = uint64_t(s - 99); // 1 to 10
    }
    struct Case {
        int64_t second;
        int n;
        uint64_t worldPresents;
    };
    const Case cases[] = {
        {109, 1, 10},
        {109, 3, 10 + 9 + 8},
        {109, 10, 55},
        {109, 60, 55},
        {109, 500, 55},
        {105, 2, 6 + 5},
        // After a pause of 20 seconds with no vblanks no entry's stamp matches.
        {129, 10, 0},
        // An entry 60 seconds on lies in the same place but holds another second.
        {169, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(secondsSum(table, c.second, c.n).worldPresents, c.worldPresents) << c.second << " " << c.n;
}

} // namespace
} // namespace qv
