#pragma once
// Ray tracing on Direct3D 12, as the backend's other folders use it: the world's and the
// forest's structures, the path tracer's gate, flags and passes, the radiance cache and the
// checks that report across frames.

#include "render/d3d12/rays/d3d12_check_reports.h"
#include "render/d3d12/rays/d3d12_forest_by_ray.h"
#include "render/d3d12/rays/d3d12_forest_rt.h"
#include "render/d3d12/rays/d3d12_path_flags.h"
#include "render/d3d12/rays/d3d12_path_gate.h"
#include "render/d3d12/rays/d3d12_path_passes.h"
#include "render/d3d12/rays/d3d12_path_report.h"
#include "render/d3d12/rays/d3d12_radiance_cache.h"
#include "render/d3d12/rays/d3d12_radiance_cache_buffers.h"
#include "render/d3d12/rays/d3d12_ray_wishes.h"
#include "render/d3d12/rays/d3d12_rays_line.h"
#include "render/d3d12/rays/d3d12_rt_depth_check.h"
#include "render/d3d12/rays/d3d12_rt_world_parts.h"
#include "render/d3d12/rays/d3d12_soft_forest.h"
#include "render/d3d12/rays/d3d12_world_rays.h"
#include "render/d3d12/rays/world_box_grid.h"
