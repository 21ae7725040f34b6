#pragma once
// The frame's lights on Direct3D 12, as the model pass uses them: the lamp grid with the
// placed models' emitters in it, and the ring that hands the lights to ReSTIR DI, with
// their keys from frame to frame, their report texts and the program's own ReSTIR context.

#include "render/d3d12/lights/d3d12_frame_light_keys.h"
#include "render/d3d12/lights/d3d12_frame_light_ring.h"
#include "render/d3d12/lights/d3d12_frame_light_texts.h"
#include "render/d3d12/lights/d3d12_model_emitters.h"
#include "render/d3d12/lights/d3d12_model_lamp_grid.h"
#include "render/d3d12/lights/d3d12_restir_library.h"
