#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qv {

// The constants and the lane round of XXH64, which the program's own 64-bit hashes borrow.
constexpr uint64_t hashPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t hashPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t hashPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t hashPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t hashPrime5 = 0x27D4EB2F165667C5ull;

// Eight bytes as a little-endian word. Outside constant evaluation it is one load (the
// bytes one at a time ran the input history's fingerprint of the machine, 3 MiB a frame,
// at under 1 GB/s).
constexpr uint64_t hashLaneWord(const uint8_t* p)
{
    if (std::endian::native == std::endian::little && !std::is_constant_evaluated()) {
        uint64_t w = 0;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    uint64_t w = 0;
    for (int i = 7; i >= 0; --i)
        w = w << 8 | p[i];
    return w;
}

// Folds one word into a lane.
constexpr uint64_t hashLaneRound(uint64_t lane, uint64_t word)
{
    return std::rotl(lane + word * hashPrime2, 31) * hashPrime1;
}

} // namespace qv
