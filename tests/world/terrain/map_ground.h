#pragma once

#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <string>
#include <vector>

namespace qv::test {

// A small ground drawn as text, one character a terrain cell: '.' grown land, '_' bare land,
// 'u' land with one urban texel, 'U' urban land, '~' water at height 10, 'a' and 'b' water
// at heights 6 and 8. Land stands `rise` above 10. Each cell has m x m cover texels, one
// height node a cell (a node takes the lowest level of the cells it touches), and a forest
// map of 4 texels a cell at full density.
struct MapGround {
    TerrainSet set;
    TerrainGround ground;
};
MapGround mapGround(const std::vector<std::string>& rows, float cell, float units, uint32_t m = 1, float rise = 0);

} // namespace qv::test
