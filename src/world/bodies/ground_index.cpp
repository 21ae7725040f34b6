#include "world/bodies/ground_index.h"

#include "world/bodies/rest_vectors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qv {

namespace {

using rest::cross;
using rest::dot;

bool normalise(Vector3& v)
{
    const double length = std::sqrt(dot(v, v));
    if (!(length > 0) || !std::isfinite(length))
        return false;
    for (double& c : v)
        c /= length;
    return true;
}

} // namespace

bool tangentBasis(const Vector3& n, Vector3& across, Vector3& along)
{
    const Vector3 k = std::fabs(n[0]) < 0.9 ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    along = cross(n, k);
    if (!normalise(along))
        return false;
    across = cross(along, n);
    return normalise(across);
}

bool GroundIndex::reset(const Vector3& up, double cellSize)
{
    Vector3 unit = up;
    Vector3 across, along;
    if (!normalise(unit) || !tangentBasis(unit, across, along) || !(cellSize > 0) || !std::isfinite(cellSize))
        return false;
    up_ = unit;
    across_ = across;
    along_ = along;
    cellSize_ = cellSize;
    triangles_.clear();
    cells_.clear();
    return true;
}

bool GroundIndex::cellOf(double coordinate, int64_t& cell) const
{
    const double at = std::floor(coordinate / cellSize_);
    // A key holds 32 bits a side; anything else (NaN and the infinities among it) has no cell.
    if (!(at >= double(std::numeric_limits<int32_t>::min()) && at <= double(std::numeric_limits<int32_t>::max())))
        return false;
    cell = int64_t(at);
    return true;
}

bool GroundIndex::rebuild(const std::vector<GroundModel>& models, const Vector3& up)
{
    std::vector<uint64_t> keys;
    keys.reserve(models.size());
    for (const GroundModel& model : models)
        keys.push_back(model.key);
    if (made_ && keys == keys_ && up == madeUp_)
        return !triangles_.empty();
    made_ = true;
    keys_ = std::move(keys);
    madeUp_ = up;
    triangles_.clear();
    cells_.clear();
    const double firstScale = models.empty() || !(models[0].scale > 0) ? 1.0 : models[0].scale;
    // An up with no direction keeps the last one, and the index stays empty.
    if (!reset(up, 2.0 * (std::isfinite(firstScale) ? firstScale : 1.0)))
        return false;
    for (const GroundModel& model : models)
        addModel(model);
    return !triangles_.empty();
}

void GroundIndex::addModel(const GroundModel& model)
{
    if (!model.triangles)
        return;
    const double s = model.scale > 0 ? model.scale : 1.0;
    const Matrix3& r = model.rotation;
    for (const std::array<Vector3, 3>& triangle : *model.triangles) {
        std::array<Vector3, 3> corners;
        for (int c = 0; c < 3; ++c) {
            const Vector3& p = triangle[c];
            for (int i = 0; i < 3; ++i)
                corners[c][i] = model.position[i] + s * (r[3 * i] * p[0] + r[3 * i + 1] * p[1] + r[3 * i + 2] * p[2]);
        }
        addTriangle(corners);
    }
}

uint64_t GroundIndex::keyOf(int64_t across, int64_t along)
{
    return uint64_t(uint32_t(int32_t(across))) << 32 | uint32_t(int32_t(along));
}

void GroundIndex::addTriangle(const std::array<Vector3, 3>& corners)
{
    Triangle t;
    for (int c = 0; c < 3; ++c) {
        t[c] = dot(corners[c], across_);
        t[3 + c] = dot(corners[c], along_);
        t[6 + c] = dot(corners[c], up_);
    }
    const uint32_t index = uint32_t(triangles_.size());
    triangles_.push_back(t);
    int64_t a0, a1, b0, b1;
    if (!cellOf(std::min({t[0], t[1], t[2]}), a0) || !cellOf(std::max({t[0], t[1], t[2]}), a1) ||
        !cellOf(std::min({t[3], t[4], t[5]}), b0) || !cellOf(std::max({t[3], t[4], t[5]}), b1))
        return;
    if (a1 < a0 || b1 < b0 || uint64_t(a1 - a0 + 1) * uint64_t(b1 - b0 + 1) > mostCells)
        return;
    for (int64_t a = a0; a <= a1; ++a) {
        for (int64_t b = b0; b <= b1; ++b)
            cells_[keyOf(a, b)].push_back(index);
    }
}

bool GroundIndex::heightsUnder(double pa, double pb, std::vector<double>& heights) const
{
    heights.clear();
    int64_t a, b;
    if (!cellOf(pa, a) || !cellOf(pb, b))
        return false;
    const auto cell = cells_.find(keyOf(a, b));
    if (cell == cells_.end())
        return false;
    for (uint32_t index : cell->second) {
        const Triangle& t = triangles_[index];
        const double a0 = t[0], a1 = t[1], a2 = t[2], b0 = t[3], b1 = t[4], b2 = t[5];
        const double d = (b0 - b2) * (a2 - a1) + (a0 - a2) * (b1 - b2);
        if (std::fabs(d) < 1e-9)
            continue;
        const double w0 = ((pb - b2) * (a2 - a1) + (pa - a2) * (b1 - b2)) / d;
        const double w1 = ((b2 - b0) * (pa - a2) + (pb - b2) * (a0 - a2)) / d;
        const double w2 = 1 - w0 - w1;
        if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9)
            continue;
        heights.push_back(w0 * t[6] + w1 * t[7] + w2 * t[8]);
    }
    return true;
}

bool GroundIndex::heightAt(const Vector3& point, double expected, double window, double& height, double* gap,
                           double drop) const
{
    std::vector<double> heights;
    if (!heightsUnder(dot(point, across_), dot(point, along_), heights))
        return false;
    bool found = false;
    double best = 0.0;
    double least = -1.0;
    const auto separation = [&least](double distance) {
        if (least < 0 || distance < least)
            least = distance;
    };
    for (double h : heights) {
        if (!(std::fabs(h - expected) <= window))
            continue;
        if (!found) {
            found = true;
            best = h;
        } else if (std::fabs(h - expected) < std::fabs(best - expected)) {
            separation(std::fabs(h - best));
            best = h;
        } else if (std::fabs(h - best) > 1e-9) {
            separation(std::fabs(h - best));
        }
    }
    if (gap)
        *gap = least;
    if (!found)
        return false;
    height = best;
    if (drop > 0) {
        for (double h : heights) {
            if (h > best && h <= best + drop && h > height)
                height = h;
        }
    }
    return true;
}

} // namespace qv
