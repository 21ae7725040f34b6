#include "render/model_pass/models_screen_rect.h"

#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_material.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// The model programs' nearest drawn distance ahead of the eye (their depth is 0.0625 over
// the distance, kept while at most 1).
constexpr double kNearest = 0.0625;

} // namespace

std::vector<std::array<int32_t, 4>> modelsScreenRects(std::span<const PlacedModelView> models, const ModelsView& view)
{
    const std::array<int32_t, 4> whole = {0, 0, view.width, view.height};
    std::vector<std::array<int32_t, 4>> rects;
    double left = 0, top = 0, right = 0, bottom = 0;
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
    const auto clampTo = [](double value, int32_t limit) { return int32_t(std::clamp(value, 0.0, double(limit))); };
    for (const PlacedModelView& model : models) {
        // A model whose parts are all cut away covers no pixel.
        if (!model.asset || everyPartCutAway(*model.asset))
            continue;
        if (!model.boxed)
            return {whole};
        left = top = 1e30;
        right = bottom = -1e30;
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
        if (!(left <= right))
            continue;
        const std::array<int32_t, 4> rect = {
            clampTo(std::floor(left) - 1.0, view.width), clampTo(std::floor(top) - 1.0, view.height),
            clampTo(std::ceil(right) + 1.0, view.width), clampTo(std::ceil(bottom) + 1.0, view.height)};
        if (rect[0] < rect[2] && rect[1] < rect[3])
            rects.push_back(rect);
    }
    joinRects(rects);
    return rects;
}

std::array<int32_t, 4> boundingRect(std::span<const std::array<int32_t, 4>> rects)
{
    if (rects.empty())
        return {};
    std::array<int32_t, 4> all = rects[0];
    for (const std::array<int32_t, 4>& rect : rects)
        all = joinedRect(all, rect);
    return all;
}

void joinRects(std::vector<std::array<int32_t, 4>>& rects)
{
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rects.size() && !joined; ++i)
            for (size_t j = i + 1; j < rects.size() && !joined; ++j) {
                const std::array<int32_t, 4> both = joinedRect(rects[i], rects[j]);
                if (rectPixels(both) <= rectPixels(rects[i]) + rectPixels(rects[j])) {
                    rects[i] = both;
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    joined = true;
                }
            }
    }
}

int64_t rectPixels(const std::array<int32_t, 4>& rect)
{
    return rect[2] > rect[0] && rect[3] > rect[1] ? int64_t(rect[2] - rect[0]) * int64_t(rect[3] - rect[1]) : 0;
}

std::array<int32_t, 4> joinedRect(const std::array<int32_t, 4>& a, const std::array<int32_t, 4>& b)
{
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

} // namespace qv
