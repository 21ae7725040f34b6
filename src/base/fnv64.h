#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv {

// The 64-bit FNV-1a digest that tells one version of an input from another (an archive's
// directory, a sky, a stage environment). It starts from the program's own value, not the
// usual offset basis, so its digests are never confused with plain FNV-1a ones.
struct Fnv64 {
    static constexpr uint64_t start = 0x14650fb0739d0383ull;
    static constexpr uint64_t prime = 0x100000001b3ull;

    uint64_t value = start;

    void byte(uint8_t b) { value = (value ^ b) * prime; }
    void bytes(const uint8_t* data, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            byte(data[i]);
    }
    // The float's four bytes, least significant first.
    void f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i)
            byte(uint8_t(bits >> (8 * i)));
    }
};

} // namespace qv
