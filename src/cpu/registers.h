#pragma once

// The console CPU's register numbers and the bits of its status and cause registers, for
// the interpreter, lifted code, the BIOS services and the lifter alike.

#include <cstdint>

namespace qv {

// General registers by the console's calling convention.
namespace reg {
enum : uint32_t {
    v0 = 2,
    a0 = 4,
    a1 = 5,
    a2 = 6,
    a3 = 7,
    t1 = 9,
    t2 = 10,
    s0 = 16,
    gp = 28,
    sp = 29,
    fp = 30,
    ra = 31,
};
} // namespace reg

// COP0 registers by number.
namespace cop0 {
enum : uint32_t { badVaddr = 8, status = 12, cause = 13, epc = 14, processorId = 15 };
} // namespace cop0

// Status register bits. Bits 0 to 5 are a stack of three (interrupt enable, user mode)
// pairs: current (IEc, KUc), previous and old; an exception pushes it, RFE pops it.
constexpr uint32_t statusInterruptEnable = 1u << 0;
constexpr uint32_t statusModeStack = 0x3F;
// Interrupt mask bit 2 (IM2): the line from the console's interrupt controller.
constexpr uint32_t statusControllerLine = 1u << 10;
// IEc and IM2: what the kernel's critical sections switch, and what an interrupt needs.
constexpr uint32_t statusInterruptsOn = statusInterruptEnable | statusControllerLine;
// IsC: the cache is isolated, and every store does nothing.
constexpr uint32_t statusIsolateCache = 1u << 16;
// BEV: exceptions go to the boot ROM's vector.
constexpr uint32_t statusBootVectors = 1u << 22;
// COP0 usable, BEV and the cache's swap bit set; interrupts off.
constexpr uint32_t statusAtReset = 0x10900000;
// PRId's value on the console.
constexpr uint32_t processorRevision = 2;

// Cause register bits: the exception code (bits 2 to 6), the two software interrupts
// (IP0 and IP1, the only bits software writes) and BD (the exception came in a delay slot).
constexpr uint32_t causeCodeMask = 0x7C;
constexpr uint32_t causeSoftwareInterrupts = 0x300;
constexpr uint32_t causeBranchDelay = 1u << 31;

} // namespace qv
