#pragma once
// A ground of 4 x 4 cells made here for the ground reports' tests.

#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <memory>

namespace qv::test {

// Cells of 100 units from -200 to 200 on both axes; kind 2 at cell (2, 3), none elsewhere.
inline void makeSmallGround(TerrainStage& stage)
{
    auto set = std::make_unique<TerrainSet>();
    set->grid_width = 4;
    set->grid_height = 4;
    set->cell = 100;
    set->origin_x = -2;
    set->origin_z = -2;
    set->kinds.resize(2);
    set->map.assign(16, 0);
    set->map[3 * 4 + 2] = 0x1202; // the bits above the kind's nine are not the kind's
    auto ground = std::make_unique<TerrainGround>();
    ground->built = true;
    ground->kindSummary = {{0, 0, 10, 1}, {0, 0, 35, 13}};
    ground->texelsPerCell = 2;
    ground->texelsAcross = ground->texelsDown = 8;
    ground->cover.assign(64, 2);
    ground->colour.assign(64, 0);
    ground->cover[7 * 8 + 5] = 7;
    ground->colour[7 * 8 + 5] = 0xFF332211u;
    ground->heightsPerCell = 2;
    ground->heightsAcross = ground->heightsDown = 9;
    ground->heights.assign(81, 20);
    ground->heights[7 * 9 + 5] = 100;
    ground->heightStep = 0.5f;
    ground->heightBase = -10;
    ground->forestTexelsPerCell = 1;
    ground->forestAcross = ground->forestDown = 4;
    ground->forestMap.assign(64, 0);
    ground->bareMap.assign(64, 0);
    const uint8_t forest[4] = {255, 0, 51, 102};
    std::copy(forest, forest + 4, &ground->forestMap[(3 * 4 + 2) * 4]);
    ground->bareMap[(3 * 4 + 2) * 4 + 1] = 255;
    stage.set = std::move(set);
    stage.ground = std::move(ground);
}

} // namespace qv::test
