#pragma once

// The lifted code's state in words, for the debug server's status: interrupts, overlay,
// instructions, the overlay choices, unresolved targets and the last indirect jumps.

#include <string>

namespace qv {

namespace rec {
struct CpuContext;
}

void recStatusText(const rec::CpuContext& ctx, std::string& out);
// The same for the published context; nothing without one.
void recStatusText(std::string& out);

} // namespace qv
