#pragma once

// The results of the instructions that take more than an expression, and the rules of the
// status and cause registers, as the console's CPU gives them; the interpreter, lifted code
// and the BIOS services share them.

#include <cstdint>

#include "cpu/registers.h"

namespace qv {

struct HiLo {
    uint32_t hi;
    uint32_t lo;
};

inline HiLo multiplySigned(uint32_t a, uint32_t b)
{
    const uint64_t product = uint64_t(int64_t(int32_t(a)) * int64_t(int32_t(b)));
    return {uint32_t(product >> 32), uint32_t(product)};
}

inline HiLo multiplyUnsigned(uint32_t a, uint32_t b)
{
    const uint64_t product = uint64_t(a) * b;
    return {uint32_t(product >> 32), uint32_t(product)};
}

// Division by zero and 0x80000000 / -1 give the console's fixed answers; nothing traps.
inline HiLo divideSigned(uint32_t n, uint32_t d)
{
    if (d == 0)
        return {n, int32_t(n) < 0 ? 1u : 0xFFFFFFFFu};
    if (n == 0x80000000u && d == 0xFFFFFFFFu)
        return {0, 0x80000000u};
    return {uint32_t(int32_t(n) % int32_t(d)), uint32_t(int32_t(n) / int32_t(d))};
}

inline HiLo divideUnsigned(uint32_t n, uint32_t d)
{
    if (d == 0)
        return {n, 0xFFFFFFFFu};
    return {n % d, n / d};
}

// LWL and LWR: the aligned word merged into the register's old value by the address's
// low two bits (shift).
inline uint32_t loadLeft(uint32_t word, uint32_t old, uint32_t shift)
{
    switch (shift) {
    case 0: return (word << 24) | (old & 0xFFFFFF);
    case 1: return (word << 16) | (old & 0xFFFF);
    case 2: return (word << 8) | (old & 0xFF);
    default: return word;
    }
}

inline uint32_t loadRight(uint32_t word, uint32_t old, uint32_t shift)
{
    switch (shift) {
    case 0: return word;
    case 1: return (word >> 8) | (old & 0xFF000000);
    case 2: return (word >> 16) | (old & 0xFFFF0000);
    default: return (word >> 24) | (old & 0xFFFFFF00);
    }
}

// SWL and SWR: the register merged into the aligned word in memory.
inline uint32_t storeLeft(uint32_t value, uint32_t memory, uint32_t shift)
{
    switch (shift) {
    case 0: return (value >> 24) | (memory & 0xFFFFFF00);
    case 1: return (value >> 16) | (memory & 0xFFFF0000);
    case 2: return (value >> 8) | (memory & 0xFF000000);
    default: return value;
    }
}

inline uint32_t storeRight(uint32_t value, uint32_t memory, uint32_t shift)
{
    switch (shift) {
    case 0: return value;
    case 1: return (memory & 0xFF) | (value << 8);
    case 2: return (memory & 0xFFFF) | (value << 16);
    default: return (memory & 0xFFFFFF) | (value << 24);
    }
}

// RFE: the status register's mode stack popped by one level.
inline uint32_t returnFromExceptionStatus(uint32_t status)
{
    return (status & ~0xFu) | ((status >> 2) & 0xF);
}

// Taking an exception: the mode stack pushed by one level, leaving interrupts off in
// kernel mode.
inline uint32_t exceptionEntryStatus(uint32_t status)
{
    return (status & ~statusModeStack) | ((status << 2) & statusModeStack);
}

// MTC0 to Cause: only the software interrupt bits take the written value.
inline uint32_t causeAfterWrite(uint32_t cause, uint32_t value)
{
    return (cause & ~causeSoftwareInterrupts) | (value & causeSoftwareInterrupts);
}

// An interrupt from the console's controller reaches the CPU only with IEc and IM2 set.
inline bool interruptsEnabled(uint32_t status)
{
    return (status & statusInterruptsOn) == statusInterruptsOn;
}

// With the cache isolated every store does nothing at all.
inline bool storesIsolated(uint32_t status)
{
    return status & statusIsolateCache;
}

// What SYSCALL does when a0 names one of the kernel's critical-section calls, which the
// CPU does itself, with no exception: a0 = 1 (enter) turns interrupts off and answers in
// v0 whether they were on; a0 = 2 (leave) turns them on. Any other a0 is not served.
struct CriticalSectionCall {
    bool served;
    bool setsV0;
    uint32_t v0;
};

inline CriticalSectionCall criticalSectionCall(uint32_t a0, uint32_t& status)
{
    if (a0 == 1) {
        const bool wereOn = interruptsEnabled(status);
        status &= ~statusInterruptsOn;
        return {true, true, wereOn ? 1u : 0u};
    }
    if (a0 == 2) {
        status |= statusInterruptsOn;
        return {true, false, 0};
    }
    return {false, false, 0};
}

} // namespace qv
