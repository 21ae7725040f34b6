#pragma once
// The advanced world's objects on Direct3D 11 and the sun's passes, as the backend's other
// folders use them.

#include "render/d3d11/sun/d3d11_sun_show.h"
#include "render/d3d11/world/d3d11_world.h"
#include "render/d3d11/world/world_pass_tables.h"
