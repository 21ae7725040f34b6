#include "render/model_pass/models_screen_rect.h"

#include "render/model_pass/model_frame_views.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// The model programs' nearest drawn distance ahead of the eye (their depth is 0.0625 over
// the distance, kept while at most 1).
constexpr double kNearest = 0.0625;

} // namespace

std::array<int32_t, 4> modelsScreenRect(std::span<const PlacedModelView> models, const ModelsView& view)
{
    const std::array<int32_t, 4> whole = {0, 0, view.width, view.height};
    double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
    const auto project = [&](const std::array<double, 3>& v) {
        const double x = (double(view.projection[0]) * v[0] + double(view.projection[2]) * v[2]) / v[2];
        const double y = (double(view.projection[3]) * v[2] - double(view.projection[1]) * v[1]) / v[2];
        const double px = (x + 1.0) * 0.5 * view.width;
        const double py = (1.0 - y) * 0.5 * view.height;
        left = std::min(left, px);
        right = std::max(right, px);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
    };
    for (const PlacedModelView& model : models) {
        if (!model.asset)
            continue;
        if (!model.boxed)
            return whole;
        // The box's corners from the eye in the view's axes.
        std::array<std::array<double, 3>, 8> corners{};
        for (int corner = 0; corner < 8; ++corner) {
            const double p[3] = {model.box[(corner & 1) ? 3 : 0], model.box[(corner & 2) ? 4 : 1],
                                 model.box[(corner & 4) ? 5 : 2]};
            double fromEye[3];
            for (size_t i = 0; i < 3; ++i) {
                double w = model.position[i] - view.eye[i];
                for (size_t axis = 0; axis < 3; ++axis)
                    w += double(model.scale) * p[axis] * double(model.basis[axis * 3 + i]);
                fromEye[i] = w;
            }
            for (size_t r = 0; r < 3; ++r)
                corners[size_t(corner)][r] = double(view.rows[r][0]) * fromEye[0] +
                                             double(view.rows[r][1]) * fromEye[1] +
                                             double(view.rows[r][2]) * fromEye[2];
        }
        // What of the box lies ahead of the nearest drawn distance is held by its corners there
        // and the points where its edges cross that plane.
        for (int corner = 0; corner < 8; ++corner) {
            const std::array<double, 3>& a = corners[size_t(corner)];
            if (a[2] >= kNearest)
                project(a);
            for (int bit = 1; bit < 8; bit <<= 1) {
                if (corner & bit)
                    continue;
                const std::array<double, 3>& b = corners[size_t(corner | bit)];
                if ((a[2] >= kNearest) == (b[2] >= kNearest))
                    continue;
                const double t = (kNearest - a[2]) / (b[2] - a[2]);
                project({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), kNearest});
            }
        }
    }
    if (!(left <= right))
        return {};
    const auto clampTo = [](double value, int32_t limit) { return int32_t(std::clamp(value, 0.0, double(limit))); };
    const std::array<int32_t, 4> rect = {
        clampTo(std::floor(left) - 1.0, view.width), clampTo(std::floor(top) - 1.0, view.height),
        clampTo(std::ceil(right) + 1.0, view.width), clampTo(std::ceil(bottom) + 1.0, view.height)};
    if (rect[0] >= rect[2] || rect[1] >= rect[3])
        return {};
    return rect;
}

} // namespace qv
