#pragma once
// One of the advanced ground's three sun shadow cascades: the light's rows that map a world
// point into its shadow map, and what its casters are tested against: the map's square and
// the cascade's own slice of the view as the sun sees it (only a point in that slice reads
// the cascade, so a caster whose shadow misses the slice changes no pixel).

#include <cstddef>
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
    // The slice's outline seen from the sun: its corners' convex hull in light x and y,
    // counter-clockwise (no points: every box in the map may cast), the reach about it a
    // receiver's lift and filter taps read (light x and y units), and the slice's deepest
    // light depth with the same reach.
    float outline[8][2] = {};
    uint32_t outlinePoints = 0;
    float outlineReach = 0;
    float sliceDepth = 0;

    // Whether the box (world units, y downward) may cast into the cascade: it lies in the
    // map, and its shadow, drawn away from the sun, may fall on the slice.
    [[nodiscard]] bool overlapsBox(float x0, float x1, float y0, float y1, float z0, float z1) const;
    // Whether the box (world units, y downward) as the sun sees it spans a texel's centre of
    // the map both across and up: the rasteriser writes a texel only where a triangle covers
    // its centre, so whatever lies in a box that spans none writes nothing into the map.
    [[nodiscard]] bool boxSpansTexelCentre(float x0, float x1, float y0, float y1, float z0, float z1) const;
    // Takes the slice's eight corners (world units) as the sun sees them; `reach` in light
    // units about the outline, `depthReach` in light depth past the slice's deepest corner.
    void outlineSlice(const float (&corners)[8][3], float reach, float depthReach);
    // Whether a slice (its eight corners, world units) lies in the map, in depth and inside
    // the outline moved out by `within` light units (at most the outline's reach).
    [[nodiscard]] bool holdsSlice(const float (&corners)[8][3], float within) const;
};
// The first sixteen floats are the four rows the ground's programs read.
static_assert(offsetof(ShadowCascade, farDepth) == 16 * 4, "a cascade's rows come first");

} // namespace qv
