#pragma once

#include <cstdint>

namespace qv {

// The title's ground as its tile map describes it: the fields the ground queries read so far.
struct TerrainSet {
    uint32_t grid_width = 0; // cells along x
    uint32_t grid_height = 0; // cells along z
    float cell = 0; // side of one cell in the title's units
    int32_t origin_x = 0; // the grid's first column and row in cells of the title's world
    int32_t origin_z = 0;
    float units = 0; // metres per unit of the title's coordinates; 0 when not given
};

} // namespace qv
