#include "console/timers.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint16_t resetAtTarget = 1 << 3;
constexpr uint16_t irqAtTarget = 1 << 4;
constexpr uint16_t irqAtMax = 1 << 5;
constexpr uint16_t repeatIrq = 1 << 6;
constexpr uint16_t noIrqRequested = 1 << 10;
constexpr uint16_t reachedTargetBit = 1 << 11;
constexpr uint16_t reachedMaxBit = 1 << 12;

// CPU cycles per dot (56/11 at the 320-wide dot clock) and per scan line.
constexpr uint64_t dotCyclesNum = 56;
constexpr uint64_t dotCyclesDen = 11;
constexpr uint32_t cyclesPerLine = 2154;

bool altClock(uint16_t mode)
{
    const uint16_t source = mode & 0x300;
    return source == 0x100 || source == 0x300;
}

} // namespace

uint32_t Timers::readRegister(uint32_t offset)
{
    if ((offset & 0x30) > 0x20)
        return 0;
    Counter& c = counters[(offset >> 4) & 3];
    switch (offset & 0xF) {
    case 0x0: return c.count;
    case 0x4: {
        const uint16_t mode = c.mode;
        c.mode &= ~(reachedTargetBit | reachedMaxBit);
        return mode;
    }
    case 0x8: return c.target;
    default: return 0;
    }
}

void Timers::writeRegister(uint32_t offset, uint32_t value)
{
    if ((offset & 0x30) > 0x20)
        return;
    Counter& c = counters[(offset >> 4) & 3];
    switch (offset & 0xF) {
    case 0x0: c.count = uint16_t(value); break;
    case 0x4:
        c.mode = uint16_t((value & 0x3FF) | noIrqRequested);
        c.count = 0;
        c.reachedTarget = 0;
        c.reachedMax = 0;
        break;
    case 0x8: c.target = uint16_t(value); break;
    default: break;
    }
}

void Timers::tick(uint32_t cycles, uint16_t& interruptStatus)
{
    uint32_t ticks = cycles;
    if (altClock(counters[0].mode)) {
        const uint64_t scaled = uint64_t(cycles) * dotCyclesDen + dotRemainder;
        ticks = uint32_t(scaled / dotCyclesNum);
        dotRemainder = uint32_t(scaled % dotCyclesNum);
    }
    if (advance(counters[0], ticks))
        interruptStatus |= 0x10;

    ticks = cycles;
    if (altClock(counters[1].mode)) {
        const uint64_t total = uint64_t(cycles) + hblankRemainder;
        ticks = uint32_t(total / cyclesPerLine);
        hblankRemainder = uint32_t(total % cyclesPerLine);
    }
    if (advance(counters[1], ticks))
        interruptStatus |= 0x20;

    ticks = cycles;
    if (counters[2].mode & 0x200) {
        const uint64_t total = uint64_t(cycles) + eighthRemainder;
        ticks = uint32_t(total / 8);
        eighthRemainder = uint32_t(total % 8);
    }
    if (advance(counters[2], ticks))
        interruptStatus |= 0x40;
}

uint64_t Timers::cyclesToEvent() const
{
    uint64_t quiet = 0x10000;
    for (const Counter& c : counters) {
        const uint64_t limit = c.target ? c.target : 0x10000;
        uint64_t left = 0x10000 - uint64_t(c.count);
        if (c.count < limit)
            left = std::min<uint64_t>(left, limit - c.count);
        quiet = std::min(quiet, left);
    }
    return quiet;
}

bool Timers::advance(Counter& c, uint32_t ticks)
{
    if (ticks == 0)
        return false;
    const uint64_t limit = c.target ? c.target : 0x10000;
    uint64_t next = uint64_t(c.count) + ticks;
    bool irq = false;
    if (c.count < limit && limit <= next) {
        c.reachedTarget = 1;
        c.mode |= reachedTargetBit;
        irq = c.mode & irqAtTarget;
        if (c.mode & resetAtTarget)
            next %= limit;
    }
    if (next > 0xFFFF) {
        c.mode |= reachedMaxBit;
        c.reachedMax = 1;
        irq |= bool(c.mode & irqAtMax);
    }
    c.count = uint16_t(next);
    if (!irq)
        return false;
    if (c.mode & repeatIrq)
        return true;
    if (!(c.mode & noIrqRequested))
        return false;
    c.mode &= ~noIrqRequested;
    return true;
}

} // namespace qv
