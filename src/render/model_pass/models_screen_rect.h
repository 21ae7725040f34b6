#pragma once
// The rectangle of a view's pixels the placed models may cover: each model's box carried by
// its place and projected through the view, the boxes joined. A pass that only the models'
// shading reads (their occlusion and its blur) draws inside it alone.

#include <array>
#include <cstdint>
#include <span>

namespace qv {

struct PlacedModelView;

// The view the models are drawn through: the eye in world units, the camera's rows (x right,
// y down, z ahead), the projection as the model programs take it (x and y scales, then the
// centre's x and y in clip units) and the view's size in pixels.
struct ModelsView {
    std::array<double, 3> eye{};
    std::array<std::array<float, 3>, 3> rows{};
    std::array<float, 4> projection{};
    int32_t width = 0;
    int32_t height = 0;
};

// Left, top, right, bottom in the view's pixels, inside 0..width and 0..height, a pixel
// wider on every side than the projected boxes, each cut where it reaches behind the nearest
// distance the model programs draw; the whole view where a model has no box, and an empty
// rectangle (all zero) where no model is in view.
std::array<int32_t, 4> modelsScreenRect(std::span<const PlacedModelView> models, const ModelsView& view);

} // namespace qv
