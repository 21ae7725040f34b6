#include "render/model_pass/placed_sphere.h"

#include "render/model_pass/model_frame_views.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A node's transform in the model's space: the world's taken back through the model's
// place, whose basis is square and whose scale is not 0.
NodeTransform inModel(const NodeTransform& world, const PlacedModelView& view)
{
    const double s = view.scale != 0.0f ? double(view.scale) : 1.0;
    NodeTransform t{};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (size_t k = 0; k < 3; ++k) {
                const double w = world[k * 4 + c] - (c == 3 ? view.position[k] : 0.0);
                sum += double(view.basis[r * 3 + k]) * w;
            }
            t[r * 4 + c] = sum / s;
        }
    return t;
}

} // namespace

void boundingSphere(PlacedModelView& view, std::span<const NodeTransform> nodes)
{
    std::array<double, 3>& centre = view.sphereCentre;
    double& radius = view.sphereRadius;
    centre = view.position;
    radius = 0.0;
    view.boxed = false;
    if (!view.asset)
        return;
    bool morphs = false;
    std::array<double, 3> low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
    const NodeTransform identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (const ModelPrimitiveView& part : view.asset->primitives) {
        const size_t node = size_t(std::max(part.node, 0));
        const NodeTransform m = node < nodes.size() ? inModel(nodes[node], view) : identity;
        morphs = morphs || part.morphTargets != 0;
        for (int corner = 0; corner < 8; ++corner) {
            const double p[3] = {part.box[(corner & 1) ? 3 : 0], part.box[(corner & 2) ? 4 : 1],
                                 part.box[(corner & 4) ? 5 : 2]};
            for (size_t r = 0; r < 3; ++r) {
                const double v = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
                low[r] = std::min(low[r], v);
                high[r] = std::max(high[r], v);
            }
        }
    }
    const double s = view.scale;
    double half = 0.0;
    for (size_t axis = 0; axis < 3; ++axis) {
        const double middle = 0.5 * (low[axis] + high[axis]);
        const double extent = 0.5 * (high[axis] - low[axis]);
        half += extent * extent;
        for (size_t i = 0; i < 3; ++i)
            centre[i] += s * middle * double(view.basis[axis * 3 + i]);
    }
    radius = std::abs(s) * std::sqrt(half);
    view.box = {low[0], low[1], low[2], high[0], high[1], high[2]};
    view.boxed = !view.asset->primitives.empty() && !morphs;
}

} // namespace qv
