#pragma once

// The model pass's lists over the frame's placed models: the lamp parts it draws with their
// beams, farthest first, and how many lit calls each class of material makes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv {

struct LightingChoice;
struct ModelLighting;
struct ModelPrimitiveView;
struct PlacedModelView;

// A lamp part to draw: the placed model, its draw item and whether this entry is its beam.
struct LampPart {
    uint32_t model = 0;
    uint32_t item = 0;
    bool beam = false;
};

// The per-model draw flag bits collectLampParts reads.
constexpr uint8_t lampModelDrawn = 1;
constexpr uint8_t lampModelHidden = 2;

// The lit calls of each class and the model the first call of each names; nothing is
// counted in a debug view.
struct LitCallCounts {
    std::array<uint32_t, 2> calls{};
    bool debugView = false;
    std::array<std::string, 2> firstModel;
};

// The primitive's light anchor relative to the camera, through the model's place.
std::array<double, 3> lightAnchorPosition(const PlacedModelView& model, const ModelPrimitiveView& primitive,
                                          const std::array<double, 3>& camera);

// The lamps of the first count models whose draw flag is set (hidden ones only when asked),
// each with its beam entry just before it, farthest from the camera first; out is emptied.
void collectLampParts(std::span<const PlacedModelView> models, size_t count, std::span<const uint8_t> drawFlags,
                      const std::array<double, 3>& camera, std::vector<LampPart>& out, bool includeHidden);

// Over at most limit models with an asset that are lit.
LitCallCounts litCallCounts(std::span<const PlacedModelView> models, size_t limit, const LightingChoice& choice,
                            const ModelLighting& settings);

} // namespace qv
