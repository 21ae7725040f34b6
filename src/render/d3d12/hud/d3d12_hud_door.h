#pragma once
// The recreated HUD on Direct3D 12, the host interface's asks and its lend, as the backend's
// other folders use them.

#include "render/d3d12/hud/d3d12_host_interface.h"
#include "render/d3d12/hud/d3d12_host_ui.h"
#include "render/d3d12/hud/d3d12_hud.h"
#include "render/d3d12/hud/d3d12_hud_images.h"
#include "render/d3d12/hud/d3d12_hud_overlay.h"
