#pragma once
// The Direct3D 12 backend's device layer, as its other folders use it: the device with its
// queue and its maker, the resources and their states, staged uploads, readbacks, target
// makers and clears, the ray-tracing records and their level ring, the swap chain and its buffers,
// the GPU clock, the device's frame choices and the host's copy of video memory.

#include "render/d3d12/device/d3d12_chain.h"
#include "render/d3d12/device/d3d12_chain_buffers.h"
#include "render/d3d12/device/d3d12_device_maker.h"
#include "render/d3d12/device/d3d12_frame_choices.h"
#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/device/d3d12_gpu_clock.h"
#include "render/d3d12/device/d3d12_index_list.h"
#include "render/d3d12/device/d3d12_pass_queries.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_resource_state.h"
#include "render/d3d12/device/d3d12_rt_records.h"
#include "render/d3d12/device/d3d12_staged.h"
#include "render/d3d12/device/d3d12_stopwatch.h"
#include "render/d3d12/device/d3d12_streamline.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/device/d3d12_target_makers.h"
#include "render/d3d12/device/d3d12_texture.h"
#include "render/d3d12/device/host_ui_slots.h"
#include "render/d3d12/device/rt_level_ring.h"
#include "render/d3d12/device/vram_host_copy.h"
#include "render/d3d12/device/vram_picture.h"
