#include "world/city/design/city_designer.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/ramp_foot_kind.h"
#include "world/city/plan/segment_geometry.h"
#include "world/grid/grid_ops.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A foot counts as served by a street point this near, or by a segment within half the
// street's width and this margin.
constexpr float kServedPoint = 15;
constexpr float kServedMargin = 6;
// A street end this far past its half width from its outer crossing meets nothing; town blocks
// are cleared this far past a street's half width, and smaller ones are no blocks.
constexpr float kLooseEndMargin = 3;
constexpr float kBlockClearance = 1;
constexpr double kLeastBlockHa = 0.05;
constexpr double kLargeBlockHa = 5;

// Ramp-foot states: listed, linked, met later and given up.

} // namespace

bool CityDesigner::footServed(float x, float z) const
{
    for (const StreetLine& street : plan->streets) {
        if (!street.live)
            continue;
        const std::vector<float>& pts = street.points;
        const float reach = street.width * 0.5f + kServedMargin;
        for (size_t k = 0; k < pts.size() / 2; ++k) {
            if (std::hypot(pts[2 * k] - x, pts[2 * k + 1] - z) <= kServedPoint)
                return true;
            if (k + 1 < pts.size() / 2 &&
                nearestOnSegment(x, z, pts[2 * k], pts[2 * k + 1], pts[2 * k + 2], pts[2 * k + 3]).distance <= reach)
                return true;
        }
    }
    return false;
}

void CityDesigner::clearCapsule(float x0, float z0, float x1, float z1, float radius, std::vector<uint8_t>& mask) const
{
    const CityPlan& p = *plan;
    if (p.columns == 0 || p.rows == 0 || mask.size() < size_t(p.columns) * p.rows)
        return;
    const auto clampIndex = [](float v, uint32_t count) { return std::clamp(cellIndexOf(v), 0, int(count) - 1); };
    const int c0 = clampIndex((std::min(x0, x1) - radius - p.originX) / p.cell, p.columns);
    const int c1 = clampIndex((std::max(x0, x1) + radius - p.originX) / p.cell, p.columns);
    const int r0 = clampIndex((std::min(z0, z1) - radius - p.originZ) / p.cell, p.rows);
    const int r1 = clampIndex((std::max(z0, z1) + radius - p.originZ) / p.cell, p.rows);
    const float ex = x1 - x0, ez = z1 - z0;
    const float l2 = std::max(ex * ex + ez * ez, 1e-6f);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const float cx = p.originX + (float(c) + 0.5f) * p.cell, cz = p.originZ + (float(r) + 0.5f) * p.cell;
            const float t = std::clamp(((cx - x0) * ex + (cz - z0) * ez) / l2, 0.0f, 1.0f);
            const float dx = x0 + t * ex - cx, dz = z0 + t * ez - cz;
            if (dx * dx + dz * dz <= radius * radius)
                mask[size_t(r) * p.columns + size_t(c)] = 0;
        }
}

void CityDesigner::networkStatistics()
{
    CityPlan& p = *plan;
    CityDesignStats& stats = p.stats;

    stats.rampFeetMet = 0;
    for (StreetEnd& foot : p.openFeet) {
        const bool served = footServed(foot.x, foot.z);
        const bool open = foot.kind == kFootOpen || foot.kind == kFootLeft || foot.kind == kFootLinked ||
                          foot.kind == kFootMet;
        if (open && !served)
            foot.kind = kFootGivenUp;
        else if (!open && served)
            foot.kind = kFootMet;
        stats.rampFeetMet += served ? 1 : 0;
    }

    std::vector<std::pair<float, uint32_t>> crossings;
    uint32_t pairs = 0;
    for (size_t s = 0; s < p.streets.size(); ++s) {
        const StreetLine& street = p.streets[s];
        if (!street.live)
            continue;
        const std::vector<float>& pts = street.points;
        const float length = polylineLength(pts);
        if (street.kind < stats.liveStreets.size()) {
            ++stats.liveStreets[street.kind];
            stats.liveStreetKm[street.kind] += length / 1000;
        }
        crossings.clear();
        float along = 0;
        for (size_t k = 0; k + 1 < pts.size() / 2; ++k) {
            const float* a = &pts[2 * k];
            const float segment = std::hypot(a[2] - a[0], a[3] - a[1]);
            lineCrossings(a[0], a[1], a[2], a[3], int64_t(s), segment, along, {a[0], a[1], a[2], a[3]}, crossings);
            along += segment;
        }
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        pairs += uint32_t(crossings.size());
        if (street.noEnds)
            continue;
        stats.streetEnds += 2;

        float lo = 1e30f, hi = -1e30f;
        if (pts.size() >= 4)
            for (const Interchange& reach : interchanges) {
                float best = 4, g = 0, run = 0;
                bool found = false;
                for (size_t k = 0; k + 1 < pts.size() / 2; ++k) {
                    const float* a = &pts[2 * k];
                    const SegmentPoint q = nearestOnSegment(reach.x, reach.z, a[0], a[1], a[2], a[3]);
                    const float segment = std::hypot(a[2] - a[0], a[3] - a[1]);
                    if (q.distance * q.distance <= best) {
                        best = q.distance * q.distance;
                        g = run + q.t * segment;
                        found = true;
                    }
                    run += segment;
                }
                if (found) {
                    lo = std::min(lo, g - reach.halfLength);
                    hi = std::max(hi, g + reach.halfLength);
                }
            }
        const float clear = street.width * 0.5f + kLooseEndMargin;
        const auto loose = [&](size_t point) {
            ++stats.looseEnds;
            p.looseEnds.insert(p.looseEnds.end(), {pts[2 * point], pts[2 * point + 1], float(street.kind)});
        };
        if (!street.startJoined && (crossings.empty() || crossings.front().first > clear) && clear + 1 < lo &&
            !pts.empty())
            loose(0);
        if (!street.endJoined && (crossings.empty() || crossings.back().first < length - clear) &&
            length - clear - 1 > hi && !pts.empty())
            loose(pts.size() / 2 - 1);
    }
    stats.junctions = (stats.junctions + pairs) / 2;

    std::vector<uint8_t> mask(p.cellClass.size(), 0);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = p.cellClass[i] == uint8_t(PlanCell::land) ? 1 : 0;
    for (const StreetLine& street : p.streets) {
        if (!street.live)
            continue;
        for (size_t k = 0; k + 1 < street.points.size() / 2; ++k) {
            const float* a = &street.points[2 * k];
            clearCapsule(a[0], a[1], a[2], a[3], street.width * 0.5f + kBlockClearance, mask);
        }
    }
    std::vector<int32_t> labels;
    const uint32_t regions = labelRegions(mask, p.columns, p.rows, labels);
    std::vector<uint32_t> cells(size_t(regions) + 1, 0);
    for (int32_t label : labels)
        if (label > 0)
            ++cells[size_t(label)];
    std::vector<float> areas;
    double total = 0, large = 0;
    for (uint32_t r = 1; r <= regions; ++r) {
        const double ha = double(cells[r]) * double(p.cell) * double(p.cell) / 10000;
        if (ha < kLeastBlockHa)
            continue;
        areas.push_back(float(ha));
        total += ha;
        if (ha > kLargeBlockHa)
            large += ha;
    }
    std::sort(areas.begin(), areas.end());
    stats.townBlocks = uint32_t(areas.size());
    stats.medianBlockHa = areas.empty() ? 0 : areas[areas.size() / 2];
    stats.blockHaP90 = areas.empty() ? 0 : areas[size_t(float(areas.size()) * 0.9f)];
    stats.largeBlockShare = total > 0 ? float(large / total) : 0;
}

} // namespace qv
