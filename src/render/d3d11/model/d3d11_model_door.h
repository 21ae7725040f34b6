#pragma once
// The model pass on Direct3D 11, as the backend's other folders use it: the pass kept between
// frames, its frame record and the frame's models.

#include "render/d3d11/model/d3d11_frame_models.h"
#include "render/d3d11/model/d3d11_model_pass.h"
