#pragma once
// The world's own set of targets on Direct3D 12 and the passes that carry it into the picture,
// as the backend's other folders use them: the plan, the carry passes, Ray Reconstruction's
// guides and small passes, and the eight-bit probe.

#include "render/d3d12/carry/d3d12_eight_bit_probe.h"
#include "render/d3d12/carry/d3d12_rr_guides.h"
#include "render/d3d12/carry/d3d12_rr_passes.h"
#include "render/d3d12/carry/d3d12_upscale_plan.h"
#include "render/d3d12/carry/d3d12_upscale_set.h"
#include "render/d3d12/carry/d3d12_world_carry.h"
