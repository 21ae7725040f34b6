#pragma once

#include <cstdint>

namespace qv {

// The three root counters: counter 0 on the system or dot clock, counter 1 on the
// system clock or horizontal blanks, counter 2 on the system clock or its eighth.
class Timers {
public:
    struct Counter {
        uint16_t count = 0;
        uint16_t target = 0;
        uint16_t mode = 0;
        uint8_t reachedTarget = 0;
        uint8_t reachedMax = 0;
    };

    // Offsets from 0x1F801100: counter n at n × 0x10, +0 count, +4 mode, +8 target.
    uint32_t readRegister(uint32_t offset);
    void writeRegister(uint32_t offset, uint32_t value);
    // Advances the counters by CPU cycles; raises bits 4, 5 and 6 of interruptStatus.
    void tick(uint32_t cycles, uint16_t& interruptStatus);
    // CPU cycles before which no counter reaches its target or wraps: no counter ticks
    // faster than the CPU clock.
    uint64_t cyclesToEvent() const;

    Counter counters[3];

private:
    // Advances one counter; true when it interrupts.
    bool advance(Counter& counter, uint32_t ticks);

    uint32_t dotRemainder = 0;
    uint32_t hblankRemainder = 0;
    uint32_t eighthRemainder = 0;
};

} // namespace qv
