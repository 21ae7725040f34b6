#pragma once

#include <cstdint>

namespace qv {

// FNV-1a with 64-bit parameters, taken over whole 16- or 32-bit values rather than
// bytes: the content hash of uploads, palettes and the picture decoder's input.
constexpr uint64_t fnv64Start = 0xCBF29CE484222325ull;
constexpr uint64_t fnv64Prime = 0x100000001B3ull;

constexpr uint64_t fnv64Step(uint64_t hash, uint64_t value)
{
    return (hash ^ value) * fnv64Prime;
}

} // namespace qv
