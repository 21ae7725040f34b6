#include "world/city/design/city_designer.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/segment_geometry.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace qv {

namespace {

// How far past its own half width a free end looks for the street it faces, how far past that
// street it then ends, the shortest stretch a street keeps, how far beyond its outer
// connections it is cut and how near an interchange's reach point it must pass.
constexpr float kEndReach = 30;
constexpr float kEndPast = 1;
constexpr float kShortestKept = 25;
constexpr float kTrimMargin = 1;
constexpr float kReachNear2 = 4;
constexpr int kMostSweeps = 8;
constexpr float kNoHit = 1e29f;

// A free end carried on to the street it faces.
struct EndNote {
    uint32_t street = 0;
    bool atStart = false;
    float x = 0;
    float z = 0;
};

// What a trimming sweep does to a street.
struct TrimNote {
    uint32_t street = 0;
    bool drop = false;
    float from = 0;
    float to = 0;
};

// The nearest distance ahead of a free end at which the ray from it over `reach` metres meets
// another street's segment; kNoHit when none does.
float endHit(const CityDesigner& designer, uint32_t street, float ex, float ez, float dx, float dz, float reach)
{
    float best = 1e30f;
    designer.firstLineCrossing(ex, ez, dx, dz, reach, street, {ex - reach, ez - reach, ex + reach, ez + reach}, best);
    return best;
}

} // namespace

void CityDesigner::indexStreetSegments()
{
    for (std::vector<uint32_t>& cell : lineSegments.cells)
        cell.clear();
    lineSegments.itemFirst.clear();
    lineSegments.itemSecond.clear();
    const std::vector<StreetLine>& streets = plan->streets;
    for (size_t s = 0; s < streets.size(); ++s) {
        if (!streets[s].live)
            continue;
        const std::vector<float>& pts = streets[s].points;
        for (size_t k = 0; k + 1 < pts.size() / 2; ++k)
            lineSegments.add(pts[2 * k], pts[2 * k + 1], pts[2 * k + 2], pts[2 * k + 3], uint32_t(s), uint32_t(k));
    }
}

void CityDesigner::extendStreetEnds()
{
    std::vector<StreetLine>& streets = plan->streets;
    std::vector<EndNote> ends;
    for (size_t s = 0; s < streets.size(); ++s) {
        const StreetLine& street = streets[s];
        const size_t n = street.points.size() / 2;
        if (!street.live || street.noEnds || n < 2)
            continue;
        const float reach = street.width * 0.5f + kEndReach;
        const auto tryEnd = [&](size_t end, size_t next, bool atStart) {
            const float ex = street.points[2 * end], ez = street.points[2 * end + 1];
            const float dx = ex - street.points[2 * next], dz = ez - street.points[2 * next + 1];
            const float length = std::hypot(dx, dz);
            if (length < 0.001f)
                return;
            const float ux = dx / length, uz = dz / length;
            const float hit = endHit(*this, uint32_t(s), ex, ez, ux, uz, reach);
            if (hit < kNoHit)
                ends.push_back({uint32_t(s), atStart, ex + (hit + kEndPast) * ux, ez + (hit + kEndPast) * uz});
        };
        if (!street.startJoined && !street.startCut)
            tryEnd(0, 1, true);
        if (!street.endJoined && !street.endCut)
            tryEnd(n - 1, n - 2, false);
    }
    for (const EndNote& note : ends) {
        std::vector<float>& pts = streets[note.street].points;
        if (note.atStart)
            pts.insert(pts.begin(), {note.x, note.z});
        else
            pts.insert(pts.end(), {note.x, note.z});
    }
}

void CityDesigner::tidyStreetEnds()
{
    std::vector<StreetLine>& streets = plan->streets;
    indexStreetSegments();
    extendStreetEnds();
    indexStreetSegments();

    std::vector<TrimNote> notes;
    std::vector<float> crossings;
    std::unordered_set<uint32_t> seen;
    for (int sweep = 0; sweep < kMostSweeps; ++sweep) {
        notes.clear();
        for (size_t s = 0; s < streets.size(); ++s) {
            const StreetLine& street = streets[s];
            if (!street.live || street.noEnds)
                continue;
            const std::vector<float>& pts = street.points;
            const size_t segments = pts.size() / 2 > 0 ? pts.size() / 2 - 1 : 0;
            crossings.clear();
            float start = 0;
            for (size_t k = 0; k < segments; ++k) {
                const float* a = &pts[2 * k];
                const float length = std::hypot(a[2] - a[0], a[3] - a[1]);
                seen.clear();
                lineSegments.forEachInBox(a[0], a[1], a[2], a[3], [&](uint32_t id) {
                    const uint32_t other = lineSegments.itemFirst[id];
                    if (other == s || other >= streets.size() || !streets[other].live || !seen.insert(id).second)
                        return false;
                    const uint32_t j = lineSegments.itemSecond[id];
                    if (size_t(j) + 1 >= streets[other].points.size() / 2)
                        return false;
                    const float* q = &streets[other].points[2 * size_t(j)];
                    float t = 0, u = 0;
                    if (segmentsCross(a[0], a[1], a[2], a[3], q[0], q[1], q[2], q[3], t, u))
                        crossings.push_back(start + t * length);
                    return false;
                });
                start += length;
            }
            std::sort(crossings.begin(), crossings.end());
            const float total = start;

            float lo = 1e30f, hi = -1e30f;
            uint32_t reaches = 0;
            for (const Interchange& reach : interchanges) {
                float bestD2 = kReachNear2, bestAlong = 0, along = 0;
                bool found = false;
                for (size_t k = 0; k < segments; ++k) {
                    const float* a = &pts[2 * k];
                    const float ex = a[2] - a[0], ez = a[3] - a[1];
                    const float l2 = ex * ex + ez * ez;
                    const float t = l2 <= 1e-8f
                                        ? 0.0f
                                        : std::clamp(((reach.x - a[0]) * ex + (reach.z - a[1]) * ez) / l2, 0.0f, 1.0f);
                    const float px = a[0] + t * ex - reach.x, pz = a[1] + t * ez - reach.z;
                    const float d2 = px * px + pz * pz;
                    if (d2 <= bestD2 && (!found || d2 < bestD2)) {
                        bestD2 = d2;
                        bestAlong = along + t * std::sqrt(l2);
                        found = true;
                    }
                    along += std::sqrt(l2);
                }
                if (found) {
                    lo = std::min(lo, bestAlong - reach.halfLength);
                    hi = std::max(hi, bestAlong + reach.halfLength);
                    ++reaches;
                }
            }

            const size_t connections = crossings.size() + 2 * reaches + (street.startJoined ? 1 : 0) +
                                       (street.endJoined ? 1 : 0);
            if (connections < 2) {
                notes.push_back({uint32_t(s), true, 0, 0});
                continue;
            }
            float a = crossings.empty() ? 1e30f : crossings.front();
            float b = crossings.empty() ? -1e30f : crossings.back();
            if (reaches > 0) {
                a = std::max(std::min(a, lo), 0.0f);
                b = std::min(std::max(b, hi), total);
            }
            const float from = street.startJoined ? 0.0f : std::max(a - kTrimMargin, 0.0f);
            const float to = street.endJoined ? total : std::min(b + kTrimMargin, total);
            if (to - from < kShortestKept)
                notes.push_back({uint32_t(s), true, 0, 0});
            else if (from > kTrimMargin || to < total - kTrimMargin)
                notes.push_back({uint32_t(s), false, from, to});
        }
        if (notes.empty())
            break;
        for (const TrimNote& note : notes) {
            StreetLine& street = streets[note.street];
            if (note.drop)
                street.live = false;
            else
                street.points = polylineStretch(street.points, note.from, note.to);
        }
        indexStreetSegments();
    }
}

} // namespace qv
