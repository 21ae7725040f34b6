#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace qv {

// A cell of whole units as one key: each coordinate rounded to the nearest integer
// (halves to even) and kept to 21 bits, a in bits 42-62, b in 21-41, c in 0-20.
inline uint64_t packCell(float a, float b, float c)
{
    const auto field = [](float v) { return uint64_t(int64_t(std::nearbyint(v))) & 0x1FFFFF; };
    return field(a) << 42 | field(b) << 21 | field(c);
}

inline std::array<int32_t, 3> unpackCell(uint64_t key)
{
    const auto field = [](uint64_t bits) { return int32_t(uint32_t(bits & 0x1FFFFF) << 11) >> 11; };
    return {field(key >> 42), field(key >> 21), field(key)};
}

} // namespace qv
