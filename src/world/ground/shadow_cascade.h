#pragma once
// One of the advanced ground's three sun shadow cascades: the light's rows that map a world
// point into its shadow map, and what its casters are tested against.

#include <cstdint>

namespace qv {

struct ShadowCascade {
    float lightX[4] = {};   // (right / r, -snapped x / r)
    float lightY[4] = {};   // (up / r, -snapped y / r)
    float depthRow[4] = {}; // (-sun x k, -near x k)
    float fixedRow[4] = {}; // 0, 0, 0, 1
    float farDepth = 0;     // the slice's far view depth
    float texel = 0;        // world units a shadow texel
    float extensionDepth = 0;
    float depthPerHeight = 0; // 0 for a sun near the horizon
    float cullHeight = 0;     // the lowest ground it must reach, less margins
    uint8_t enabled = 0;
    uint8_t pad[3] = {};

    // Whether the box (world units, y downward) may cast into the cascade.
    [[nodiscard]] bool overlapsBox(float x0, float x1, float y0, float y1, float z0, float z1) const;
};
static_assert(sizeof(ShadowCascade) == 22 * 4, "a cascade is 22 floats");

} // namespace qv
