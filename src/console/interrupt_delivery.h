#pragma once

#include <cstdint>

namespace qv {

namespace rec {
struct CpuContext;
}

// Thrown when the title's handler returns from the exception; caught by the interrupt
// delivery, by the host's own calls of lifted code and, last, by start-up.
struct ReturnFromException {};

// Takes a pending interrupt into the title's own handler through the dispatcher, or
// does nothing; the interrupted lifted code goes on as if nothing had happened.
void deliverInterrupt(rec::CpuContext& ctx);
// The dispatcher's BIOS hook: serves the call at a vector, with the function number in
// t1, on the running console's CPU and BIOS.
bool biosHook(rec::CpuContext& ctx, uint32_t vector);

// Set while a handler runs, or while the host calls lifted code itself, so that
// interrupts never nest.
bool interruptDelivering();
void setInterruptDelivering(bool on);
// Interrupts taken into the title.
uint64_t interruptCount();

} // namespace qv
