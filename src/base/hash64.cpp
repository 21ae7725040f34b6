#include "base/hash64.h"

#include <bit>

namespace qv {

namespace {

constexpr uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t P3 = 0x165667B19E3779F9ull;

uint64_t wordAt(const uint8_t* p)
{
    uint64_t w = 0;
    for (int i = 7; i >= 0; --i)
        w = w << 8 | p[i];
    return w;
}

uint64_t round(uint64_t lane, uint64_t word)
{
    return std::rotl(lane + word * P2, 31) * P1;
}

} // namespace

uint64_t hash64(const void* bytes, size_t length, uint64_t seed)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint64_t a = seed ^ P1, b = seed ^ P2, c = seed + P3, d = seed - P1;
    size_t left = length;
    while (left >= 32) {
        a = round(a, wordAt(p));
        b = round(b, wordAt(p + 8));
        c = round(c, wordAt(p + 16));
        d = round(d, wordAt(p + 24));
        p += 32;
        left -= 32;
    }
    uint64_t h = std::rotl(d, 18) + std::rotl(c, 12) + std::rotl(b, 7) + std::rotl(a, 1) + uint64_t(length);
    for (; left > 0; --left, ++p)
        h = std::rotl(h ^ uint64_t(*p) * P3, 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

} // namespace qv
