#pragma once
// The model pass on Direct3D 12, as the backend's other folders use it: its frame, its
// steps' records, its uploads, lights and rays.

#include "render/d3d12/model/d3d12_frame_lamps.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_frame_fill.h"
#include "render/d3d12/model/d3d12_model_link.h"
#include "render/d3d12/model/d3d12_model_motion.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/model/d3d12_model_rays.h"
#include "render/d3d12/model/d3d12_model_services.h"
#include "render/d3d12/model/d3d12_model_view.h"
#include "render/d3d12/model/d3d12_model_views.h"
#include "render/d3d12/model/d3d12_object_models.h"
