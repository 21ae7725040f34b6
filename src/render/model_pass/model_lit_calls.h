#pragma once

// How many lit calls each class of material makes over the frame's placed models.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qv {

struct LightingChoice;
struct ModelLighting;
struct PlacedModelView;

// The lit calls of each class and the model the first call of each names; nothing is
// counted in a debug view.
struct LitCallCounts {
    std::array<uint32_t, 2> calls{};
    bool debugView = false;
    std::array<std::string, 2> firstModel;
};

// Over at most limit models with an asset that are lit.
LitCallCounts litCallCounts(std::span<const PlacedModelView> models, size_t limit, const LightingChoice& choice,
                            const ModelLighting& settings);

} // namespace qv
