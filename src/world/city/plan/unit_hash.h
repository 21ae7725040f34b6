#pragma once

#include <cstdint>

namespace qv {

// A 32-bit value hashed to [0, 1): the design's and the traffic's deterministic draws.
inline float unitHash(uint32_t v)
{
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    v *= 0x297A2D39u;
    v ^= v >> 15;
    return float(v & 0xFFFFFFu) / 16777216.0f;
}

} // namespace qv
