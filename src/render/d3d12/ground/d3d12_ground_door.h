#pragma once
// The ground on Direct3D 12, as the backend's other folders use it: the advanced ground's
// renderer with its city, forest, water and stand capture, the modern ground's tiles, and
// their dumps.

#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/ground/d3d12_ground_dump.h"
#include "render/d3d12/ground/d3d12_ground_patch.h"
#include "render/d3d12/ground/d3d12_modern_ground.h"
#include "render/d3d12/ground/d3d12_rate_state.h"
#include "render/d3d12/ground/d3d12_shading_rates.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/ground/d3d12_tile_ground.h"
