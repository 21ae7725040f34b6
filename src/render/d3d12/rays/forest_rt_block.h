#pragma once
// What the forest's instance program is given each frame: how many instance slots the
// top level has (following the arena's tree count two frames late, with headroom), and
// the `ForestRt` constant block (the origin, the tree models' structures, the sun and the
// model spheres that decide which trees become live instances).

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct ForestRtBlock {
    uint32_t frN[4];
    float frEye[4];
    uint32_t frBlas[5][4]; // nine 64-bit structure addresses as (low, high) pairs, the tenth 0
    float frSun[4];
    float frReach[4];
    float frSpheres[16][4];
};
static_assert(sizeof(ForestRtBlock) == 400);

inline constexpr uint32_t kForestArenaTrees = 32768;

// The instance slots for an arena count: a quarter more plus 2047, in steps of 1024, at
// most the arena's capacity.
uint32_t forestInstanceSlots(uint32_t arenaCount);

// spheres: the model spheres of the last models' top level (centre relative to the
// origin, radius).
ForestRtBlock makeForestRtBlock(uint32_t slots, const std::array<double, 3>& origin,
                                const std::array<uint64_t, 9>& structures, const std::array<float, 3>& sun,
                                const std::vector<std::array<float, 4>>& spheres, float reach);

} // namespace qv
