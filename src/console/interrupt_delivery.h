#pragma once

#include <cstdint>

namespace qv {

namespace rec {
struct CpuContext;
}

// Thrown when the title's handler returns from the exception; caught by the interrupt
// delivery, by the host's own calls of lifted code and, last, by start-up.
struct ReturnFromException {};

// Takes a pending interrupt of the runtime's console into the title's own handler
// through the dispatcher, or does nothing; the interrupted lifted code goes on as if
// nothing had happened.
void deliverInterrupt(rec::CpuContext& ctx);
// The dispatcher's BIOS hook: serves the call at a vector, with the function number in
// t1, on the CPU and BIOS of the runtime's console.
bool biosHook(rec::CpuContext& ctx, uint32_t vector);

} // namespace qv
