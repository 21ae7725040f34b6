#pragma once
// The Direct3D 11 backend's device objects, as its other folders use them: the programs, the
// state tables and snapshots, the mip chain, the depth formats, the console textures, the
// scene-depth pass's objects, the GPU clock and waits, the render targets, the read-backs
// the dumps share and the presentation's self-test.

#include "render/d3d11/device/d3d11_console_texture.h"
#include "render/d3d11/device/d3d11_dump_sink.h"
#include "render/d3d11/device/d3d11_gpu_clock.h"
#include "render/d3d11/device/d3d11_mip_chain.h"
#include "render/d3d11/device/d3d11_presentation_check.h"
#include "render/d3d11/device/d3d11_program.h"
#include "render/d3d11/device/d3d11_scene_depth.h"
#include "render/d3d11/device/d3d11_state_snapshot.h"
#include "render/d3d11/device/d3d11_state_tables.h"
#include "render/d3d11/device/d3d11_target_texture.h"
#include "render/d3d11/device/depth_formats.h"
#include "render/d3d11/device/float4_texture.h"
#include "render/d3d11/device/gpu_frame_wait.h"
#include "render/d3d11/device/vram_region_copy.h"
