#pragma once
// Which placed models own a self-shadow slice and which share another's.

#include "render/model_pass/model_slots.h"
#include "render/model_pass/shadow_slice_fit.h"

#include <array>
#include <cstdint>
#include <span>

namespace qv {

constexpr int32_t kShadowSlices = 4;

// What the slices read of one placed model.
struct ShadowCaster {
    bool drawable = false;   // it has an asset and a GPU copy
    int32_t sharesWith = -1; // the model whose slice it shares; -1 its own
};

using ShadowSliceIndices = std::array<int32_t, kModelSlots>;

// Gives the first four owners among the first 127 models a slice each, then each sharer
// its owner's slice; -1 for the rest. Returns the number of slices taken.
int32_t assignShadowSlices(std::span<const ShadowCaster> models, ShadowSliceIndices& slices);

} // namespace qv
