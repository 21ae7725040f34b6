#pragma once
// The calling thread's own running time as a count that only grows while it runs: the
// thread's CPU time in nanoseconds here, its processor cycles where the system counts those.

#include <cstdint>

namespace qv::plat {

uint64_t threadCycles();

} // namespace qv::plat
