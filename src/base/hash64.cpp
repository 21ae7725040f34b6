#include "base/hash64.h"

#include "base/hash_lanes.h"

#include <bit>

namespace qv {

uint64_t hash64(const void* bytes, size_t length, uint64_t seed)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint64_t a = seed ^ hashPrime1, b = seed ^ hashPrime2, c = seed + hashPrime3, d = seed - hashPrime1;
    size_t left = length;
    while (left >= 32) {
        a = hashLaneRound(a, hashLaneWord(p));
        b = hashLaneRound(b, hashLaneWord(p + 8));
        c = hashLaneRound(c, hashLaneWord(p + 16));
        d = hashLaneRound(d, hashLaneWord(p + 24));
        p += 32;
        left -= 32;
    }
    uint64_t h = std::rotl(d, 18) + std::rotl(c, 12) + std::rotl(b, 7) + std::rotl(a, 1) + uint64_t(length);
    for (; left > 0; --left, ++p)
        h = std::rotl(h ^ uint64_t(*p) * hashPrime3, 11) * hashPrime1;
    h ^= h >> 33;
    h *= hashPrime2;
    h ^= h >> 29;
    h *= hashPrime3;
    h ^= h >> 32;
    return h;
}

} // namespace qv
