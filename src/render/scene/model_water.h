#pragma once
// The water the frame's models meet: whether a placed model has a part whose material is
// marked as meeting the water, and the model pass's water vectors for the frame.

#include "render/model_pass/model_frame_views.h"
#include "render/pass_prep/water_constants.h"

#include <array>
#include <span>

namespace qv {

// Whether one of the placed model's primitives draws with a material marked as meeting the
// water: the materials given in full (the frame's), else the asset's own.
bool meetsWater(const PlacedModelView& placed, std::span<const ModelMaterialPart> materials);

// The model pass's water vectors: the frame's water settings at the title's seconds, seen from
// the eye (world units) at the world's metres a unit, all zero unless some model meets the
// water.
ModelWaterBlock modelWater(const WaterSettings& settings, bool modelMeetsWater, double seconds,
                           const std::array<double, 3>& eye, double metresPerUnit);

} // namespace qv
