#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct TerrainSet;
struct TerrainKind;

// One triangle of a tile kind's ground, in kind-local units, y as stored.
struct GroundTriangle {
    std::array<float, 3> x{}, z{};
    float det = 0; // (z1 - z2)(x0 - x2) + (z0 - z2)(x2 - x1)
    std::array<float, 3> y{};
    std::array<float, 3> u{}, v{};
    int32_t page = -1;       // position in the set's pages, -1 none
    uint16_t paletteRow = 0; // as stored
    uint8_t cover = 0;
};

// One triangle of a kind's walls, raised or urban quads, where structures stand.
struct StructureTriangle {
    std::array<float, 3> x{}, z{};
    float det = 0;
    std::array<float, 3> y{};
};

// The barycentric weights of (px, pz) in the triangle's x-z shadow; false for a triangle
// whose determinant is below 1e-6 in magnitude or a point outside it.
bool triangleWeights(const std::array<float, 3>& x, const std::array<float, 3>& z, float det, float px, float pz,
                     std::array<float, 3>& weights);

// A tile kind's triangles as the ground's samplers read them.
struct TileKindTriangles {
    std::vector<GroundTriangle> ground; // two a plain quad, corners (0, 1, 2) and (2, 1, 3)
    bool structured = false;            // structure ground is asked for and the kind is marked
    std::vector<StructureTriangle> structure;

    void build(const TerrainSet& set, const TerrainKind& kind);
    // The lowest stored y of the ground triangles covering (x, z); urban triangles of a
    // structured kind are passed over and, when nothing else covers the point, reported as
    // a structure hit.
    bool heightAt(float x, float z, float& height, bool& structureHit) const;
    // The ground triangle with the lowest stored y at (x, z), the first on ties, with the
    // point's weights in it; null where none covers the point.
    const GroundTriangle* lowestAt(float x, float z, std::array<float, 3>& weights) const;
};

} // namespace qv
