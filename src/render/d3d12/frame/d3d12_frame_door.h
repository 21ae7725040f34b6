#pragma once
// The Direct3D 12 frame's pictures and records, as the backend's other folders use them: the
// picture targets and planes, the exposure meter, the console copies, the sun's post chain's
// planes, and what a world frame keeps between frames: where its draws go and the sky's
// tables among it.

#include "render/d3d12/frame/atmosphere_tables.h"
#include "render/d3d12/frame/d3d12_batch_counts.h"
#include "render/d3d12/frame/d3d12_console_copies.h"
#include "render/d3d12/frame/d3d12_exposure_meter.h"
#include "render/d3d12/frame/d3d12_frame_effects.h"
#include "render/d3d12/frame/d3d12_frame_flow.h"
#include "render/d3d12/frame/d3d12_frame_history.h"
#include "render/d3d12/frame/d3d12_frame_images.h"
#include "render/d3d12/frame/d3d12_frame_records.h"
#include "render/d3d12/frame/d3d12_frame_walk.h"
#include "render/d3d12/frame/d3d12_kept_views.h"
#include "render/d3d12/frame/d3d12_movie_textures.h"
#include "render/d3d12/frame/d3d12_picture_reads.h"
#include "render/d3d12/frame/d3d12_picture_targets.h"
#include "render/d3d12/frame/d3d12_planes.h"
#include "render/d3d12/frame/d3d12_scene_depth_step.h"
#include "render/d3d12/frame/d3d12_world_settle.h"
#include "render/d3d12/frame/frame_destination.h"
#include "render/d3d12/frame/frame_steps.h"
#include "render/d3d12/frame/upscaler_settle.h"
#include "render/d3d12/sun/d3d12_sun_post.h"
