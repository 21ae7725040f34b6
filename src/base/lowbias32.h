#pragma once

#include <cstdint>

namespace qv {

// A 32-bit integer hash with a low bias (two multiply-xorshift rounds), for seeded random
// values that must come out the same on every machine.
constexpr uint32_t lowbias32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// The hash's low 24 bits as a value in 0 ... 1.
constexpr float lowbias01(uint32_t seed)
{
    return float(lowbias32(seed) & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

} // namespace qv
