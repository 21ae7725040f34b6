#pragma once
// A small built ground for the title-map followers' tests: a map of 24 x 24 cells of 64
// units, built at two height nodes and two texels a cell from four kinds, each one quad over
// its cell coloured from its own strip of a one-page palette:
//   1 flat at height 0, 2 flat at height 40, 3 rising along x from 0 to 64, 4 flat at 20.
// The folder's map is kind 1 everywhere but a column of kind 3 at x = 23 and the cell (0, 23)
// of kind 4, so that the heights are coded over the whole range.

#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <cstdint>

namespace qv::test {

struct TitleGround {
    TerrainSet set;
    TerrainGround ground;
};

constexpr uint32_t kTitleGroundSide = 24;

// The set alone, its map as the folder gives it.
TerrainSet titleGroundSet();
// The set with its ground built, once for the test program.
const TitleGround& titleGround();

} // namespace qv::test
