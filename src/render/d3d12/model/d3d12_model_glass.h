#pragma once
// The frame's see-through draws: every see-through primitive of the drawn models, the
// farthest from the eye first, a double-sided one's back faces drawn before its front.

#include "render/d3d12/model/d3d12_model_outcome.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct PlacedModelView;

struct ModelGlassItem {
    uint32_t model = 0;
    uint32_t primitive = 0;
    bool backFaces = false;
};

// For each drawn model with an asset (one that keeps its glass out of the list only while
// ray-traced shadows are off), each primitive whose material is glass, whose variant is one
// of the model's (or who has none) and that has a node; sorted by the squared distance from
// the eye to its node's centre, farthest first, equals in their order.
std::vector<ModelGlassItem> buildGlassList(const std::vector<PlacedModelView>& placed,
                                           const std::array<bool, kModelSlots>& drawn, const std::array<double, 3>& eye,
                                           bool rayShadowsOff);

} // namespace qv
