#pragma once

// The lifted code's state in words, for the debug server's status: interrupts, overlay,
// instructions, the overlay choices, unresolved targets and the last indirect jumps.

#include <string>

namespace qv {

namespace rec {
struct CpuContext;
class Runtime;
} // namespace rec

void recStatusText(const rec::Runtime& runtime, const rec::CpuContext& ctx, std::string& out);

} // namespace qv
