#pragma once

// The host's own calls of guest functions, on the run's lifted context: the BIOS runs the
// title's interrupt chains and callbacks through this.

#include <cstdint>

namespace qv {

namespace rec {
struct CpuContext;
}

// Runs the lifted function at a guest address with a0 and a1 and gives its v0, also when
// it ends by returning from an exception. The 32 registers are as they were afterwards,
// and no interrupt is delivered meanwhile.
uint32_t callLifted(rec::CpuContext& ctx, uint32_t address, uint32_t a0, uint32_t a1);

} // namespace qv
