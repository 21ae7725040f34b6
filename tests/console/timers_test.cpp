#include <gtest/gtest.h>

#include "console/timers.h"

namespace {

using qv::Timers;

constexpr uint32_t count = 0x0, mode = 0x4, target = 0x8;

uint32_t reg(int counter, uint32_t which)
{
    return uint32_t(counter) * 0x10 + which;
}

TEST(TimersTest, ModeWriteRestartsTheCounterAndMarksNoInterruptRequested)
{
    Timers t;
    t.writeRegister(reg(1, count), 0x1234);
    EXPECT_EQ(t.readRegister(reg(1, count)), 0x1234u);
    t.writeRegister(reg(1, target), 0x5678);
    EXPECT_EQ(t.readRegister(reg(1, target)), 0x5678u);
    t.writeRegister(reg(1, mode), 0xFFFF);
    EXPECT_EQ(t.readRegister(reg(1, mode)), 0x7FFu); // bits 0..9 kept, bit 10 set
    EXPECT_EQ(t.readRegister(reg(1, count)), 0u);
    EXPECT_EQ(t.readRegister(0x30), 0u);
    t.writeRegister(0x38, 5);
    EXPECT_EQ(t.readRegister(reg(0, target)), 0u);
}

TEST(TimersTest, TargetWithResetAndRepeatInterruptsAtEveryCrossing)
{
    Timers t;
    t.writeRegister(reg(0, target), 0x100);
    t.writeRegister(reg(0, mode), 0x58); // reset at target, interrupt at target, repeat
    uint16_t istat = 0;
    t.tick(0xFF, istat);
    EXPECT_EQ(istat, 0u);
    t.tick(1, istat);
    EXPECT_EQ(istat, 0x10u);
    EXPECT_EQ(t.readRegister(reg(0, count)), 0u);
    EXPECT_EQ(t.counters[0].reachedTarget, 1);

    EXPECT_EQ(t.readRegister(reg(0, mode)) & 0x800, 0x800u);
    EXPECT_EQ(t.readRegister(reg(0, mode)) & 0x1800, 0u); // a read clears the reached bits

    istat = 0;
    t.tick(0x180, istat);
    EXPECT_EQ(istat, 0x10u);
    EXPECT_EQ(t.readRegister(reg(0, count)), 0x80u);
}

TEST(TimersTest, TargetZeroWrapsAtTheFullRange)
{
    Timers t;
    t.writeRegister(reg(2, mode), 0x18); // reset at target, interrupt at target, one-shot
    uint16_t istat = 0;
    t.tick(0xFFFF, istat);
    EXPECT_EQ(istat, 0u);
    t.tick(1, istat);
    EXPECT_EQ(istat, 0x40u);
    EXPECT_EQ(t.readRegister(reg(2, count)), 0u);
    EXPECT_EQ(t.counters[2].reachedMax, 0); // wrapped at the target, never past 0xFFFF
}

TEST(TimersTest, OneShotInterruptsOnceUntilItsModeIsWritten)
{
    Timers t;
    t.writeRegister(reg(1, target), 10);
    t.writeRegister(reg(1, mode), 0x18);
    uint16_t istat = 0;
    t.tick(10, istat);
    EXPECT_EQ(istat, 0x20u);
    EXPECT_EQ(t.counters[1].mode & 0x400, 0u);
    istat = 0;
    t.tick(10, istat);
    EXPECT_EQ(istat, 0u);
    t.writeRegister(reg(1, mode), 0x18);
    t.tick(10, istat);
    EXPECT_EQ(istat, 0x20u);
}

TEST(TimersTest, OverflowPastFullRangeInterruptsWhenAsked)
{
    Timers t;
    t.writeRegister(reg(0, mode), 0x60); // interrupt at 0xFFFF, repeat
    t.writeRegister(reg(0, count), 0xFFF0);
    uint16_t istat = 0;
    t.tick(0x20, istat);
    EXPECT_EQ(istat, 0x10u);
    EXPECT_EQ(t.readRegister(reg(0, count)), 0x10u);
    EXPECT_EQ(t.readRegister(reg(0, mode)) & 0x1000, 0x1000u);

    Timers quiet;
    quiet.writeRegister(reg(0, mode), 0x40); // no interrupt asked
    quiet.writeRegister(reg(0, count), 0xFFF0);
    istat = 0;
    quiet.tick(0x20, istat);
    EXPECT_EQ(istat, 0u);
    EXPECT_EQ(quiet.counters[0].reachedMax, 1);
}

TEST(TimersTest, ClockSourcesDivideTheCpuClockAndKeepTheirRemainders)
{
    struct Case {
        int counter;
        uint32_t mode;
        uint32_t slices[3];
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0x000, {56, 5, 1}, 62},                                     // system clock
        {0, 0x100, {56, 5, 1}, 11 + 0 + 1},                             // dot clock: 11 per 56 cycles
        {0, 0x300, {560, 0, 0}, 110},       {0, 0x200, {56, 0, 0}, 56}, // source 2 is the system clock for counter 0
        {1, 0x100, {2154 * 3, 2153, 1}, 4},                             // horizontal blanks
        {1, 0x200, {2154, 0, 0}, 2154},     {2, 0x200, {20, 3, 1}, 3},  // an eighth of the system clock
        {2, 0x100, {20, 0, 0}, 20},
    };
    for (const Case& c : cases) {
        Timers t;
        t.writeRegister(reg(c.counter, mode), c.mode);
        uint16_t istat = 0;
        for (uint32_t cycles : c.slices)
            t.tick(cycles, istat);
        EXPECT_EQ(t.readRegister(reg(c.counter, count)), c.expected) << c.counter << " " << std::hex << c.mode;
        EXPECT_EQ(istat, 0u);
    }
}

} // namespace
