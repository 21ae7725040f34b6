#pragma once
// Nanosecond clock readings as the milliseconds reports and limits speak in.

#include <cstdint>

namespace qv {

constexpr double nsPerMs = 1e6;

constexpr double msOf(int64_t ns)
{
    return double(ns) / nsPerMs;
}

} // namespace qv
