#pragma once
// The upscalers and the pacer on Direct3D 12, as the backend's other folders use them: DLSS's
// requests, evaluation and views, Reflex's pacing and the guides' counts.

#include "render/d3d12/upscale/d3d12_guide_counts.h"
#include "render/d3d12/upscale/d3d12_reflex_pacer.h"
#include "render/d3d12/upscale/d3d12_upscaler_eval.h"
#include "render/d3d12/upscale/d3d12_upscaler_views.h"
