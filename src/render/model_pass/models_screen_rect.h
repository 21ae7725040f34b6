#pragma once
// The rectangles of a view's pixels the placed models may cover: each model's box carried by
// its place and projected through the view. A pass that only the models' shading reads
// (their occlusion and its blur) draws inside them alone.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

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

// Each model's rectangle, left, top, right, bottom in the view's pixels, inside 0..width and
// 0..height, a pixel wider on every side than its projected box, cut where the box reaches
// behind the nearest distance the model programs draw; two rectangles are one where that
// one holds no more pixels than the two. The whole view alone where a model has no box, and
// none where no model is in view. A model whose parts are all cut away takes none.
std::vector<std::array<int32_t, 4>> modelsScreenRects(std::span<const PlacedModelView> models, const ModelsView& view);

// The one rectangle holding all the rectangles (all zero where there is none).
std::array<int32_t, 4> boundingRect(std::span<const std::array<int32_t, 4>> rects);

// Joins two rectangles into the one holding both wherever it holds no more pixels than the
// two, until no two join.
void joinRects(std::vector<std::array<int32_t, 4>>& rects);

// The pixels a rectangle holds (0 when empty), and the one rectangle holding two.
int64_t rectPixels(const std::array<int32_t, 4>& rect);
std::array<int32_t, 4> joinedRect(const std::array<int32_t, 4>& a, const std::array<int32_t, 4>& b);

} // namespace qv
