#pragma once
// The code the Vulkan driver compiled while the test ran: Mesa's software driver builds
// its programs' machine code with LLVM at draw time, each a lookup of a compiled function,
// which the test programs count by standing in for that lookup. Zero on a driver that
// compiles no such code.
#include <cstdint>

namespace qv::test {

uint64_t driverCompiles();

} // namespace qv::test
