#pragma once
// Monotonic time and precise sleeps, in nanoseconds. Each call forwards to the installed
// clock (clock_backend.h), the system's unless a test installed a fake.

#include <cstdint>

namespace qv::plat {

std::int64_t monotonicNs();
void sleepNs(std::int64_t durationNs);
void sleepUntilNs(std::int64_t deadlineNs);

} // namespace qv::plat
