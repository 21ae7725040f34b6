#include "world/city/design/spur_tests.h"
#include "world/city/design/city_designer.h"
#include "world/city/plan/interchange_ramps.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/segment_geometry.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kParallelCosine = 0.866f; // within 30 degrees of parallel
constexpr float kAlongStep = 20;          // metres between the samples of runsAlongRoutes
constexpr float kCorridorStep = 4;        // metres between the samples of corridorClear
constexpr float kFrameReach = 400;        // metres round a point its motorway segment is looked for
constexpr float kRampClearance = 2;       // metres past a ramp's lane its curves need clear
constexpr float kRampRouteGap = 4;        // metres between a ramp and another route's centre line
constexpr float kLinkStart = 10;          // metres past the crossed road the link is tested from
constexpr float kLinkStep = 6;
constexpr float kLinkRouteGap = 10;
constexpr float kMotorwayReach = 20; // metres past the motorway a point may lie on its own ground
constexpr float kMergeInside = 3;    // metres inside a road's half width a ramp merges

// A route target's index, or -1 for a line or none.
int32_t routeOf(int32_t target)
{
    return target <= -2 ? -target - 2 : -1;
}

// Calls visit(x0, z0, x1, z1) for every segment of a polyline of x, z pairs; stops when it
// returns true and gives true then.
template <typename Visit>
bool anySegment(const std::vector<float>& p, Visit&& visit)
{
    for (size_t i = 0; i + 3 < p.size(); i += 2)
        if (visit(p[i], p[i + 1], p[i + 2], p[i + 3]))
            return true;
    return false;
}

} // namespace

bool SpurTests::castForTarget(float x, float z, float dirX, float dirZ, float reach, SpurHit& hit) const
{
    hit = {reach, -1};
    const float ex = x + reach * dirX, ez = z + reach * dirZ;
    MotorwayHit motorway{reach, -1};
    designer.firstMotorwayHit(x, z, dirX, dirZ, reach, {x, z, ex, ez}, motorway);
    if (motorway.line >= 0)
        hit = {motorway.distance, motorway.line};
    const std::vector<ExpresswayLink>& routes = designer.plan->expresswayRoutes;
    for (size_t j = 0; j < routes.size(); ++j)
        anySegment(routes[j].points, [&](float qx0, float qz0, float qx1, float qz1) {
            const float qdx = qx1 - qx0, qdz = qz1 - qz0, rx = ex - x, rz = ez - z;
            const float den = qdz * rx - qdx * rz;
            if (std::fabs(den) < 1e-9f)
                return false;
            const float w = ((qx0 - x) * qdz - (qz0 - z) * qdx) / den;
            const float u = ((qx0 - x) * rz - (qz0 - z) * rx) / den;
            if (w >= 0 && w <= 1 && u >= 0 && u <= 1 && w * reach < hit.distance)
                hit = {w * reach, -int32_t(j) - 2};
            return false;
        });
    return hit.target != -1;
}

TargetFrame SpurTests::targetFrameAt(int32_t target, float x, float z) const
{
    TargetFrame frame;
    const CityPlan& plan = *designer.plan;
    const int32_t route = routeOf(target);
    if (route >= 0) {
        if (size_t(route) >= plan.expresswayRoutes.size())
            return frame;
        const std::vector<float>& p = plan.expresswayRoutes[size_t(route)].points;
        float best = 1e30f, before = 0;
        anySegment(p, [&](float x0, float z0, float x1, float z1) {
            const float dx = x1 - x0, dz = z1 - z0;
            const float length = std::sqrt(std::max(dx * dx + dz * dz, 0.000001f));
            const SegmentPoint s = nearestOnSegment(x, z, x0, z0, x1, z1);
            if (s.distance < best) {
                best = s.distance;
                frame.tx = dx / length;
                frame.tz = dz / length;
                frame.along = before + s.t * length;
            }
            before += std::hypot(dx, dz);
            return false;
        });
        frame.length = polylineLength(p);
        return frame;
    }
    if (target < 0 || size_t(target) >= plan.designLines.size())
        return frame;
    if (!designer.motorwaySegments.empty()) {
        MotorwayPoint nearest{kFrameReach};
        designer.nearestMotorwayPoint(x, z, {x - kFrameReach, z - kFrameReach, x + kFrameReach, z + kFrameReach},
                                      nearest);
        if (nearest.found) {
            frame.tx = nearest.dirX;
            frame.tz = nearest.dirZ;
            frame.along = nearest.along;
        }
    }
    frame.length = plan.designLines[size_t(target)].length;
    return frame;
}

bool SpurTests::footSpacingAllows(int32_t target, float along, float targetLength) const
{
    const CityDesignParams& params = *designer.params;
    const auto crowded = [&](const std::vector<std::pair<int32_t, float>>& feet) {
        return std::any_of(feet.begin(), feet.end(), [&](const std::pair<int32_t, float>& f) {
            return f.first == target && std::fabs(f.second - along) < params.footSpacing;
        });
    };
    if (crowded(laidSpurs))
        return false;
    if (routeOf(target) >= 0)
        return params.routeEndMargin < along && along < targetLength - params.routeEndMargin;
    if (target < 0)
        return false;
    return designer.highestLevelNear(target, along, params.routeEndMargin) == kLevelAtGrade && !crowded(lineFeet);
}

bool SpurTests::crossesRoutes(const std::vector<float>& polyline, float margin) const
{
    if (polyline.size() < 4)
        return false;
    const float whole = polylineLength(polyline);
    float s = 0;
    return anySegment(polyline, [&](float px, float pz, float px1, float pz1) {
        const float dx = px1 - px, dz = pz1 - pz, length = std::hypot(dx, dz);
        const bool crossed = std::any_of(
            designer.plan->expresswayRoutes.begin(), designer.plan->expresswayRoutes.end(),
            [&](const ExpresswayLink& route) {
                return anySegment(route.points, [&](float qx0, float qz0, float qx1, float qz1) {
                    const float qdx = qx1 - qx0, qdz = qz1 - qz0;
                    const float den = qdz * dx - qdx * dz;
                    if (std::fabs(den) < 1e-9f)
                        return false;
                    const float g = ((qx0 - px) * qdz - (qz0 - pz) * qdx) / den;
                    const float f = (dz * (qx0 - px) - dx * (qz0 - pz)) / den;
                    const float at = s + g * length;
                    return g >= 0 && g <= 1 && f >= 0 && f <= 1 && margin < at && at < whole - margin;
                });
            });
        s += length;
        return crossed;
    });
}

bool SpurTests::runsAlongRoutes(const std::vector<float>& polyline, float distance, float endMargin) const
{
    const float whole = polylineLength(polyline);
    float before = 0;
    for (size_t i = 0; i + 3 < polyline.size(); i += 2) {
        const float x0 = polyline[i], z0 = polyline[i + 1];
        const float dx = polyline[i + 2] - x0, dz = polyline[i + 3] - z0, length = std::hypot(dx, dz);
        if (length > 0.001f)
            for (int k = 0;; ++k) {
                const float m = kAlongStep * float(k);
                if (!(m <= length))
                    break;
                if (before + m > whole - endMargin)
                    return false;
                const float sx = x0 + dx * m / length, sz = z0 + dz * m / length;
                for (const ExpresswayLink& route : designer.plan->expresswayRoutes)
                    if (anySegment(route.points, [&](float qx0, float qz0, float qx1, float qz1) {
                            const float qdx = qx1 - qx0, qdz = qz1 - qz0, q2 = qdx * qdx + qdz * qdz;
                            if (q2 < 0.000001f || nearestOnSegment(sx, sz, qx0, qz0, qx1, qz1).distance > distance)
                                return false;
                            return std::fabs((dx * qdx + dz * qdz) / (length * std::sqrt(q2))) > kParallelCosine;
                        }))
                        return true;
            }
        before += length;
    }
    return false;
}

bool SpurTests::corridorClear(const std::vector<float>& polyline, int32_t zone, float halfWidth, float skipStart,
                              float skipEnd) const
{
    if (polyline.size() < 4)
        return true;
    const float whole = polylineLength(polyline);
    float before = 0;
    return !anySegment(polyline, [&](float x0, float z0, float x1, float z1) {
        const float length = std::hypot(x1 - x0, z1 - z0);
        // A segment of absurd length is sampled at most this often.
        constexpr float kMostSamples = 1 << 20;
        const float wanted = std::ceil(length / kCorridorStep);
        const int n = wanted > 1 ? int(std::min(wanted, kMostSamples)) : 1;
        bool blocked = false;
        for (int k = 0; k <= n && !blocked; ++k) {
            const float f = float(k) / float(n), s = before + f * length;
            if (s < skipStart || s > whole - skipEnd)
                continue;
            const float x = x0 + (x1 - x0) * f, z = z0 + (z1 - z0) * f;
            blocked = designer.clearanceAt(x, z) < halfWidth || designer.zoneAt(x, z) != zone;
        }
        before += length;
        return blocked;
    });
}

int SpurTests::interchangeFits(int32_t target, float x, float z, float tx, float tz, float hx, float hz, int32_t zone,
                               float halfWidth) const
{
    const CityDesignParams& params = *designer.params;
    const CityPlan& plan = *designer.plan;
    const int32_t targetRoute = routeOf(target);
    const float crossedHalf = targetRoute >= 0 ? halfWidth - params.expresswayMargin : plan.motorwayHalfWidth - 5;
    const float linkHalf = halfWidth - params.expresswayMargin;
    const TrumpetWidths widths{crossedHalf, crossedHalf - kMergeInside, linkHalf, linkHalf - kMergeInside};
    const TrumpetParams trumpet;
    const TrumpetFrame frame{x, z, tx, tz, -hx, -hz};

    // On the target line's own ground near the motorway, a point need not be clear.
    const auto onTargetGround = [&](float px, float pz, float reach) {
        if (target < 0 || designer.motorwaySegments.empty())
            return false;
        MotorwayPoint nearest{reach};
        designer.nearestMotorwayPoint(px, pz, {px - reach, pz - reach, px + reach, pz + reach}, nearest);
        if (!nearest.found || nearest.line != target)
            return false;
        const PlanCell c = designer.cellClassAt(px, pz);
        return c == PlanCell::land || c == PlanCell::park || c == PlanCell::corridor;
    };
    const auto nearOtherRoute = [&](float px, float pz, float gap) {
        for (size_t j = 0; j < plan.expresswayRoutes.size(); ++j)
            if (int32_t(j) != targetRoute &&
                anySegment(plan.expresswayRoutes[j].points, [&](float x0, float z0, float x1, float z1) {
                    return nearestOnSegment(px, pz, x0, z0, x1, z1).distance < gap;
                }))
                return true;
        return false;
    };
    const auto passes = [&](float px, float pz, float clear, float reach, float gap) {
        return (designer.clearanceAt(px, pz) >= clear || onTargetGround(px, pz, reach)) &&
               designer.zoneAt(px, pz) == zone && !nearOtherRoute(px, pz, gap);
    };

    for (const int s : {1, -1}) {
        std::vector<RampShape> ramps;
        float runout = 0;
        interchangeRamps(frame, widths, s, trumpet, ramps, runout);
        const float rampClear = trumpet.rampLane + kRampClearance;
        bool fits = std::all_of(ramps.begin(), ramps.end(), [&](const RampShape& ramp) {
            for (size_t i = 0; i < ramp.kinds.size(); ++i)
                if (ramp.kinds[i] == kRampFree && !passes(ramp.points[2 * i], ramp.points[2 * i + 1], rampClear,
                                                          rampClear + plan.motorwayHalfWidth + kMotorwayReach,
                                                          trumpet.rampLane + halfWidth + kRampRouteGap))
                    return false;
            return true;
        });
        for (int k = 0; fits; ++k) {
            const float h = crossedHalf + kLinkStart + kLinkStep * float(k);
            if (!(h <= runout))
                break;
            fits = passes(x + h * hx, z + h * hz, halfWidth, halfWidth + plan.motorwayHalfWidth + kMotorwayReach,
                          2 * halfWidth + kLinkRouteGap);
        }
        if (fits)
            return s;
    }
    return 0;
}

} // namespace qv
