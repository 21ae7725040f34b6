#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv {

// FNV-1a with 64-bit parameters, taken over whole 16- or 32-bit values rather than
// bytes: the content hash of uploads, palettes and the picture decoder's input.
constexpr uint64_t fnv64Start = 0xCBF29CE484222325ull;
constexpr uint64_t fnv64Prime = 0x100000001B3ull;

constexpr uint64_t fnv64Step(uint64_t hash, uint64_t value)
{
    return (hash ^ value) * fnv64Prime;
}

// The 64-bit FNV-1a digest that tells one version of an input from another (an archive's
// directory, a sky, a stage environment). It starts from the program's own value, not the
// usual offset basis, so its digests are never confused with plain FNV-1a ones.
struct Fnv64 {
    static constexpr uint64_t start = 0x14650fb0739d0383ull;

    uint64_t value = start;

    void byte(uint8_t b) { value = fnv64Step(value, b); }
    void bytes(const uint8_t* data, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            byte(data[i]);
    }
    // The word's four bytes, least significant first.
    void u32(uint32_t word)
    {
        for (int i = 0; i < 4; ++i)
            byte(uint8_t(word >> (8 * i)));
    }
    // The float's four bytes, least significant first.
    void f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
};

} // namespace qv
