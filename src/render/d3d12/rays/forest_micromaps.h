#pragma once
// The leaves' opacity micromaps, baked from the leaf texture's alpha: which texels a
// leaf's micro-triangles cover (through a summed-area table, four reads a micro-triangle),
// the micro-triangle order opacity micromaps use, and one tree model's bake.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

// The alpha mask's covered texels, summed over rectangles.
struct AlphaCoverage {
    std::vector<uint8_t> alpha; // one byte a texel
    uint32_t width = 0;
    uint32_t height = 0;
    bool wrap = false;
    float threshold = 0.34f;
    std::vector<uint32_t> summed; // (height + 1) × (width + 1)

    // Fills the summed-area table from the mask; a texel is covered when threshold × 255
    // is at most its alpha.
    void makeTable();
    // The micro-triangle states of a triangle given by three texture coordinates (u, v).
    static constexpr uint32_t transparent = 0;
    static constexpr uint32_t opaque = 1;
    static constexpr uint32_t unknownOpaque = 3;
    uint32_t classify(const std::array<float, 2>& a, const std::array<float, 2>& b,
                      const std::array<float, 2>& c) const;
};

// One entry a micro-triangle: its three corners as barycentric (u, v) pairs.
using MicroTriangle = std::array<std::array<float, 2>, 3>;

// The index of the micro-triangle holding (u, v) at a subdivision level.
uint32_t microTriangleIndex(float u, float v, uint32_t level);
// Every micro-triangle of the level at its index; false when the order is not a
// one-to-one map of the level's 4^level micro-triangles.
[[nodiscard]] bool microTriangleTable(uint32_t level, std::vector<MicroTriangle>& table);

// One tree model's micromaps.
struct TreeBake {
    std::vector<uint8_t> data;
    std::vector<std::array<uint32_t, 2>> descriptions; // byte offset; level | format << 16
    std::vector<uint32_t> indices;                     // per leaf triangle
    uint32_t wholly[4] = {};                           // transparent, opaque, unknown-transparent, unknown-opaque
    uint32_t smallestLevel = UINT32_MAX;
    uint32_t largestLevel = 0;
    uint64_t microTriangles = 0;
    uint64_t perState[4] = {};
};

// Indices that stand for a whole triangle of one state, in place of a micromap's index.
inline constexpr uint32_t kWhollyTransparent = 0xFFFFFFFF;
inline constexpr uint32_t kWhollyOpaque = 0xFFFFFFFE;
inline constexpr uint32_t kWhollyUnknownOpaque = 0xFFFFFFFC;
inline constexpr uint32_t kMicromapFourStates = 2;

// Bakes the leaf triangles (six floats each: u, v of the three corners) with the tables of
// levels 0 to largestLevel.
void bakeTree(const AlphaCoverage& coverage, const std::vector<std::vector<MicroTriangle>>& tables,
              const std::vector<float>& leafCoordinates, uint32_t largestLevel, TreeBake& result);

} // namespace qv
