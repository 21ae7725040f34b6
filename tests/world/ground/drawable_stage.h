#pragma once
// Makes a stage's ground drawable but for the frame's camera: the backend draws and is ready,
// a ground is asked for with depth, and a small built ground of 4 x 4 cells of 64 units at
// 0.25 m a unit is held.

#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <memory>

namespace qv::test {

inline void holdDrawableGround(TerrainStage& stage)
{
    stage.drawsBuiltGround = true;
    stage.backendReady = true;
    stage.asked = true;
    stage.depthAvailable = true;
    stage.set = std::make_unique<TerrainSet>();
    stage.set->cell = 64;
    stage.set->units = 0.25f;
    stage.set->grid_width = stage.set->grid_height = 4;
    stage.ground = std::make_unique<TerrainGround>();
    stage.ground->built = true;
}

} // namespace qv::test
