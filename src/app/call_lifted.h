#pragma once

// The host's own calls of guest functions, on the lifted context start-up published: the
// BIOS runs the title's interrupt chains and callbacks through this.

#include <cstdint>

namespace qv {

namespace rec {
struct CpuContext;
}

// The lifted context of the run, or null before start-up seeds it.
rec::CpuContext* runningContext();
void setRunningContext(rec::CpuContext* ctx);

// Runs the lifted function at a guest address with a0 and a1 and gives its v0, also when
// it ends by returning from an exception. The 32 registers are as they were afterwards,
// and no interrupt is delivered meanwhile. 0 without a published context.
uint32_t callLifted(uint32_t address, uint32_t a0, uint32_t a1);

} // namespace qv
