#include "world/city/design/city_designer.h"

#include <algorithm>
#include <cmath>

namespace qv {

bool DesignLine::pointAt(float units, float distance, DesignLinePoint& point) const
{
    const size_t count = points.size() / 3;
    if (count < 2)
        return false;
    float covered = 0;
    for (size_t k = 0; k + 1 < count; ++k) {
        const float* a = &points[3 * k];
        const float* b = a + 3;
        const float mapLength = std::hypot(b[0] - a[0], b[1] - a[1]);
        const float metres = mapLength * units;
        if (distance <= covered + metres || k + 2 == count) {
            const float f = std::clamp((distance - covered) / std::max(0.001f, metres), 0.0f, 1.0f);
            const float scale = std::max(mapLength, 0.000001f);
            point = {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]),
                     (b[0] - a[0]) / scale, (b[1] - a[1]) / scale};
            return true;
        }
        covered += metres;
    }
    return false;
}

namespace {

// The nearest segment of a design line to (x, z): its index, parameter and the map units
// before it; k is the segment count when the line has none.
struct NearestSegment {
    size_t k = 0;
    float t = 0;
    float before = 0;
    float length = 0;
    bool found = false;
};

NearestSegment nearestSegmentOf(const std::vector<float>& p, float x, float z)
{
    NearestSegment best;
    float bestDistance = 0, before = 0;
    for (size_t k = 0; k + 1 < p.size() / 3; ++k) {
        const float dx = p[3 * k + 3] - p[3 * k], dz = p[3 * k + 4] - p[3 * k + 1];
        const float squared = std::max(dx * dx + dz * dz, 0.000001f);
        const float t = std::clamp(((x - p[3 * k]) * dx + (z - p[3 * k + 1]) * dz) / squared, 0.0f, 1.0f);
        const float distance = std::hypot(p[3 * k] + t * dx - x, p[3 * k + 1] + t * dz - z);
        if (!best.found || distance < bestDistance) {
            best = {k, t, before, std::sqrt(squared), true};
            bestDistance = distance;
        }
        before += std::sqrt(squared);
    }
    return best;
}

} // namespace

CityDesigner::LinePlace CityDesigner::projectOntoLine(uint32_t line, float x, float z) const
{
    if (line >= plan->designLines.size())
        return {};
    const std::vector<float>& p = plan->designLines[line].points;
    const NearestSegment s = nearestSegmentOf(p, x, z);
    if (!s.found)
        return {};
    const float dx = p[3 * s.k + 3] - p[3 * s.k], dz = p[3 * s.k + 4] - p[3 * s.k + 1];
    const float nx = p[3 * s.k] + s.t * dx, nz = p[3 * s.k + 1] + s.t * dz;
    return {(s.t * s.length + s.before) * units, dx * (z - nz) - dz * (x - nx) >= 0 ? 1.0f : -1.0f};
}

float CityDesigner::lineHeightAt(uint32_t line, float x, float z) const
{
    if (line >= plan->designLines.size())
        return 0;
    const std::vector<float>& p = plan->designLines[line].points;
    const NearestSegment s = nearestSegmentOf(p, x, z);
    if (!s.found)
        return 0;
    return p[3 * s.k + 2] + s.t * (p[3 * s.k + 5] - p[3 * s.k + 2]);
}

uint8_t CityDesigner::highestLevelNear(int32_t line, float along, float half) const
{
    // Metres either side of the window that still count as near.
    constexpr float kNearMargin = 30;
    if (line < 0 || size_t(line) >= plan->designLines.size() || size_t(line) >= motorwayAlong.size())
        return 0;
    const std::vector<uint8_t>& levels = plan->designLines[size_t(line)].pointFlags;
    const std::vector<float>& alongs = motorwayAlong[size_t(line)];
    if (levels.size() != alongs.size())
        return 0;
    uint8_t highest = 0;
    for (auto it = std::lower_bound(alongs.begin(), alongs.end(), along - half - kNearMargin);
         it != alongs.end() && *it <= along + half + kNearMargin; ++it)
        highest = std::max(highest, levels[size_t(it - alongs.begin())]);
    return highest;
}

} // namespace qv
