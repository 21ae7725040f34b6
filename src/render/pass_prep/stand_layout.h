#pragma once
// What the forest's stand capture is made from: one record a stand (its mean canopy and the
// cell most like it), the capture's directions, sun and tint, and the key that says when the
// pictures must be taken again. Both backends' captures read it.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct TerrainConstants;
struct TerrainGround;
struct TerrainSet;

// The built ground's forest stands: a stand number a grid cell (from 1; 0 none), each
// stand's trees (first tree, tree count) and the canopy raster, RGBA8 with `texelsPerCell`
// texels along a cell's side.
struct StandGround {
    uint32_t count = 0;
    std::vector<uint16_t> map;
    std::vector<std::array<uint32_t, 2>> trees;
    std::vector<uint8_t> canopy;
    uint32_t canopyWidth = 0, canopyHeight = 0, texelsPerCell = 0;
};

// The stands of a built ground: one a title kind, its trees the kind's tree placements, each
// cell numbered by the kind it holds and the forest map's vegetation density as the canopy.
void makeStandGround(const TerrainSet& set, const TerrainGround& ground, StandGround& out);

// The capture holds at most this many stands: four slices each in one texture array.
inline constexpr uint32_t kMostStands = 512;

struct StandLayout {
    // Per stand: mean canopy value, world x and z of its most typical cell, that cell's
    // random value.
    std::vector<std::array<float, 4>> stands;
    std::array<std::array<float, 4>, 3> directions{};
    std::array<float, 4> top{0, 1, 0, 0};
    std::array<float, 4> sun{};
    std::array<float, 4> tint{};
    uint64_t key = 0;
    uint32_t groundGeneration = 0; // advanced by the owner with each new ground

    // The stands once (while empty), and the directions, sun, tint and key every call.
    void refresh(const TerrainSet& grid, const StandGround& ground, const TerrainConstants& block, uint32_t atmosphere);
};

// A cell's random value in [0, 1).
float standRandom(int32_t x, int32_t y);

} // namespace qv
