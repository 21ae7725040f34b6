#pragma once
// Nanosecond clock readings as the milliseconds reports and limits speak in.

#include "platform/clock.h"

#include <cstdint>

namespace qv {

constexpr double nsPerMs = 1e6;

constexpr double msOf(int64_t ns)
{
    return double(ns) / nsPerMs;
}

// The installed monotonic clock in milliseconds, as timings, waits and reports speak in.
inline double monotonicMs()
{
    return msOf(plat::monotonicNs());
}

} // namespace qv
