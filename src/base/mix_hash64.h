#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// A 128-bit running hash in two 64-bit halves, for keys of cached results that must not
// collide across many frames of slightly different inputs.
constexpr uint64_t mixHashStartA = 0x243F6A8885A308D3ull;
constexpr uint64_t mixHashStartB = 0x13198A2E03707344ull;

inline void mixHashWord(uint64_t& a, uint64_t& b, uint64_t w)
{
    a = (a ^ w) * 0x9E3779B97F4A7C15ull;
    a ^= a >> 29;
    b = (b + w) * 0xC2B2AE3D27D4EB4Full;
    b ^= b >> 31;
}

// Mixes a byte run eight bytes (little-endian) at a time; a last partial word is padded
// with zero bytes.
inline void mixHash64(uint64_t& a, uint64_t& b, const void* data, size_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        const size_t take = bytes < 8 ? bytes : 8;
        uint64_t w = 0;
        for (size_t i = 0; i < take; ++i)
            w |= uint64_t(p[i]) << (8 * i);
        mixHashWord(a, b, w);
        p += take;
        bytes -= take;
    }
}

} // namespace qv
