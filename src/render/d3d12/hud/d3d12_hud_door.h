#pragma once
// The recreated HUD on Direct3D 12 and the host interface's lend, as the backend's other
// folders use them.

#include "render/d3d12/hud/d3d12_host_ui.h"
#include "render/d3d12/hud/d3d12_hud.h"
#include "render/d3d12/hud/d3d12_hud_images.h"
#include "render/d3d12/hud/d3d12_hud_overlay.h"
