#include "world/city/design/city_designer.h"
#include "world/city/plan/classify_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {
namespace {

// Metres round a tower within which the motorway counts as near it.
float towerReach(const CityDesigner& d, const TitleTower& t)
{
    return std::hypot(t.halfAlong, t.halfAcross) + d.plan->motorwayHalfWidth + 60.0f + d.params->towerMargin;
}

// The nearest motorway point within r of (x, z) metres.
MotorwayPoint nearestMotorway(const CityDesigner& d, float x, float z, float r)
{
    MotorwayPoint best;
    best.distance = r;
    if (!d.motorwaySegments.empty())
        d.nearestMotorwayPoint(x, z, {x - r, z - r, x + r, z + r}, best);
    return best;
}

// The pier cells round a water crossing's two end piers: a square either side of the road.
void reservePierGround(CityDesigner& d, const DesignLine& line, const WaterCrossing& crossing)
{
    const size_t points = line.points.size() / 3;
    if (points < 2)
        return;
    const float u = d.units, g = crossing.pylonWidth, e = crossing.pylonOffset;
    const float halfRoad = sectionHalfWidthWithWall(line.section);
    for (const float station : {crossing.start - g * 0.5f, crossing.end + g * 0.5f}) {
        float before = 0;
        size_t k = 0;
        float length = 0;
        for (; k + 1 < points; ++k) {
            length = std::hypot(line.points[3 * k + 3] - line.points[3 * k],
                                line.points[3 * k + 4] - line.points[3 * k + 1]) *
                     u;
            if (before + length >= station || k + 2 == points)
                break;
            before += length;
        }
        const float t = std::clamp((station - before) / std::max(0.001f, length), 0.0f, 1.0f);
        const float ax = line.points[3 * k], az = line.points[3 * k + 1];
        const float bx = line.points[3 * k + 3], bz = line.points[3 * k + 4];
        const float span = std::max(1e-6f, std::hypot(bx - ax, bz - az));
        const float dx = (bx - ax) / span, dz = (bz - az) / span;
        const float px = ax + (bx - ax) * t, pz = az + (bz - az) * t;
        for (const float side : {-1.0f, 1.0f}) {
            const float o = (halfRoad + e + g * 0.5f) * side / u;
            d.rectCorridor({(px - o * dz) * u, (pz + o * dx) * u, g * 0.5f + 8.0f, g * 0.5f + 8.0f, dx, dz}, *d.plan);
        }
    }
}

// Clears the motorway's corridor through the plan round the title's structure that stands too
// high for it, reserves the ground of its water crossings' end piers and keeps the title's
// towers in its way standing.
} // namespace

void clearMotorwayCorridor(CityDesigner& d)
{
    CityPlan& plan = *d.plan;
    CorridorCheck check{d, {}};
    for (const TitleTower& t : d.towers)
        if (t.height > 25.0f && nearestMotorway(d, t.x, t.z, towerReach(d, t)).found)
            check.towers.push_back(t);
    const auto blocked = [&check](float x, float z) { return check.blocked(x, z); };
    const float u = d.units, r = plan.motorwayHalfWidth;
    uint32_t dryWater = 0;
    for (const float radius : {r, r + 60.0f})
        for (const DesignLine& line : plan.designLines)
            for (size_t k = 0; k + 1 < line.points.size() / 3; ++k) {
                const PlanCapsule capsule{line.points[3 * k] * u, line.points[3 * k + 1] * u,
                                          line.points[3 * k + 3] * u, line.points[3 * k + 4] * u, radius};
                if (radius == r)
                    d.capsuleCorridor(capsule, plan, blocked, dryWater);
                else
                    d.capsuleCorridorMargin(capsule, plan, blocked);
            }
    for (const DesignLine& line : plan.designLines)
        for (const WaterCrossing& crossing : line.crossings)
            if (crossing.hasPylons)
                reservePierGround(d, line, crossing);
    const float margin = d.params->towerMargin;
    for (const TitleTower& t : d.towers) {
        const MotorwayPoint near = nearestMotorway(d, t.x, t.z, towerReach(d, t));
        if (near.found && (t.fromMesh != 0 || t.height > 30.0f || near.distance > r + 20.0f))
            d.rectCorridorToBuilt({t.x, t.z, t.halfAlong + margin, t.halfAcross + margin, t.dirX, t.dirZ}, plan);
    }
    plan.stats.corridorWaterKm2 += cellsKm2(plan, dryWater);
}

} // namespace qv
