#include "render/d3d12/rays/forest_rt_block.h"

#include <cmath>
#include <cstring>

namespace qv {

uint32_t forestInstanceSlots(uint32_t arenaCount)
{
    const uint64_t s = uint64_t(arenaCount) + arenaCount / 4 + 2047;
    return s >= kForestArenaTrees ? kForestArenaTrees : uint32_t(s / 1024 * 1024);
}

ForestRtBlock makeForestRtBlock(uint32_t slots, const std::array<double, 3>& origin,
                                const std::array<uint64_t, 9>& structures, const std::array<float, 3>& sun,
                                const std::vector<std::array<float, 4>>& spheres, float reach)
{
    ForestRtBlock b;
    std::memset(&b, 0, sizeof b);
    b.frN[0] = slots;
    b.frN[3] = kForestArenaTrees;
    for (size_t a = 0; a < 3; ++a)
        b.frEye[a] = float(origin[a]);
    for (size_t m = 0; m < structures.size(); ++m) {
        b.frBlas[m / 2][(m % 2) * 2] = uint32_t(structures[m]);
        b.frBlas[m / 2][(m % 2) * 2 + 1] = uint32_t(structures[m] >> 32);
    }
    // The sun along the ground, and how steeply a ray toward it climbs per unit of that.
    const float horizontal = std::sqrt(sun[0] * sun[0] + sun[2] * sun[2]);
    if (horizontal <= 1e-6f) {
        b.frSun[0] = 0;
        b.frSun[1] = 0;
        b.frSun[2] = 1e6f;
    } else {
        b.frSun[0] = sun[0] / horizontal;
        b.frSun[1] = sun[2] / horizontal;
        b.frSun[2] = -sun[1] / horizontal;
    }
    b.frSun[3] = -sun[1] > 0 ? 1.0f : 0.0f;
    // More spheres than the block holds: none are given, and every tree counts as near.
    const bool fit = spheres.size() <= 16;
    b.frReach[0] = fit ? float(spheres.size()) : 0.0f;
    b.frReach[1] = reach;
    for (size_t i = 0; fit && i < spheres.size(); ++i)
        std::memcpy(b.frSpheres[i], spheres[i].data(), sizeof b.frSpheres[i]);
    return b;
}

} // namespace qv
