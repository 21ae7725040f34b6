#pragma once
// The Direct3D 12 backend's pipelines and programs, as its other folders use them: the draw
// state every draw goes through, the pipeline descriptions, list and warm-up, the registered
// programs and their compile front, the fixed programs and states, and the mip chain.

#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_dxc_loader.h"
#include "render/d3d12/pipelines/d3d12_fixed_programs.h"
#include "render/d3d12/pipelines/d3d12_fixed_states.h"
#include "render/d3d12/pipelines/d3d12_mip_chain.h"
#include "render/d3d12/pipelines/d3d12_pipeline_desc.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_program_compile.h"
#include "render/d3d12/pipelines/d3d12_program_set.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/d3d12/pipelines/d3d12_world_programs.h"
