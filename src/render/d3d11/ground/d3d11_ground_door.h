#pragma once
// The advanced world's ground on Direct3D 11, as the backend's other folders use it.

#include "render/d3d11/ground/d3d11_ground.h"
#include "render/d3d11/ground/world_pass_tables.h"
