#include "world/city/design/city_designer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace qv {

namespace {

bool hasCells(const CityPlan& plan, size_t size)
{
    return plan.columns > 0 && plan.rows > 0 && size >= size_t(plan.columns) * plan.rows;
}

// Calls visit(index, centre x, centre z) for every cell whose index box, taken by truncation
// toward zero and held to the grid, lies over x0..x1, z0..z1.
template <typename Visit>
void forEachCellOfBox(const CityPlan& plan, float x0, float z0, float x1, float z1, Visit&& visit)
{
    const int c0 = std::max(0, cellIndexOf((x0 - plan.originX) / plan.cell));
    const int c1 = std::min(int(plan.columns) - 1, cellIndexOf((x1 - plan.originX) / plan.cell));
    const int r0 = std::max(0, cellIndexOf((z0 - plan.originZ) / plan.cell));
    const int r1 = std::min(int(plan.rows) - 1, cellIndexOf((z1 - plan.originZ) / plan.cell));
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column)
            visit(size_t(row) * plan.columns + size_t(column), plan.originX + (float(column) + 0.5f) * plan.cell,
                  plan.originZ + (float(row) + 0.5f) * plan.cell);
}

template <typename Visit>
void forEachRectCell(const CityPlan& plan, const PlanRect& q, Visit&& visit)
{
    const float r = std::sqrt(q.halfLength * q.halfLength + q.halfWidth * q.halfWidth);
    forEachCellOfBox(plan, q.cx - r, q.cz - r, q.cx + r, q.cz + r, [&](size_t index, float x, float z) {
        const float ex = x - q.cx, ez = z - q.cz;
        if (q.halfLength >= std::fabs(ex * q.dirX + ez * q.dirZ) && q.halfWidth >= std::fabs(ez * q.dirX - ex * q.dirZ))
            visit(index, x, z);
    });
}

template <typename Visit>
void forEachCapsuleCell(const CityPlan& plan, const PlanCapsule& c, Visit&& visit)
{
    const float r = c.radius;
    forEachCellOfBox(plan, std::min(c.x0, c.x1) - r, std::min(c.z0, c.z1) - r, std::max(c.x0, c.x1) + r,
                     std::max(c.z0, c.z1) + r, [&](size_t index, float x, float z) {
                         const SegmentPoint p = nearestOnSegment(x, z, c.x0, c.z0, c.x1, c.z1);
                         const float dx = p.x - x, dz = p.z - z;
                         if (dx * dx + dz * dz <= r * r)
                             visit(index, x, z);
                     });
}

// Applies rule(class) -> new class to the class of every cell the walker visits.
template <typename Walk, typename Rule>
void restamp(CityPlan& plan, Walk&& walk, Rule&& rule)
{
    if (!hasCells(plan, plan.cellClass.size()))
        return;
    walk([&](size_t index, float, float) { plan.cellClass[index] = uint8_t(rule(PlanCell(plan.cellClass[index]))); });
}

bool isAnyOf(PlanCell c, std::initializer_list<PlanCell> classes)
{
    return std::find(classes.begin(), classes.end(), c) != classes.end();
}

} // namespace

namespace {

// The plan cell under a point, when it lies on the grid.
std::optional<size_t> cellUnder(const CityPlan& plan, float x, float z)
{
    const int column = cellIndexOf(std::floor((x - plan.originX) / plan.cell));
    const int row = cellIndexOf(std::floor((z - plan.originZ) / plan.cell));
    if (column < 0 || row < 0 || uint32_t(column) >= plan.columns || uint32_t(row) >= plan.rows)
        return std::nullopt;
    return size_t(row) * plan.columns + size_t(column);
}

} // namespace

PlanCell CityDesigner::cellClassAt(float x, float z) const
{
    const std::optional<size_t> index = cellUnder(*plan, x, z);
    return index && *index < plan->cellClass.size() ? PlanCell(plan->cellClass[*index]) : PlanCell::outside;
}

int32_t CityDesigner::zoneAt(float x, float z) const
{
    const std::optional<size_t> index = cellUnder(*plan, x, z);
    return index && *index < plan->zones.size() ? plan->zones[*index] : 0;
}

float CityDesigner::clearanceAt(float x, float z) const
{
    const std::optional<size_t> index = cellUnder(*plan, x, z);
    return index && *index < clearance.size() ? clearance[*index] : 0;
}

bool CityDesigner::offGroundAt(float x, float z) const
{
    return isWater ? isWater(x, z) : cellClassAt(x, z) == PlanCell::water;
}

void CityDesigner::rectCorridorToBuilt(const PlanRect& rect, CityPlan& target) const
{
    restamp(
        target, [&](auto&& visit) { forEachRectCell(target, rect, visit); },
        [](PlanCell c) { return c == PlanCell::corridor ? PlanCell::built : c; });
}

void CityDesigner::rectDeckPiece(const PlanRect& rect, bool raised, CityPlan& target) const
{
    restamp(
        target, [&](auto&& visit) { forEachRectCell(target, rect, visit); },
        [raised](PlanCell c) {
            if (raised)
                return isAnyOf(c, {PlanCell::land, PlanCell::titleGround}) ? PlanCell::underDeck : c;
            return isAnyOf(c, {PlanCell::land, PlanCell::titleGround, PlanCell::underDeck}) ? PlanCell::titleGround : c;
        });
}

void CityDesigner::rectLandToPier(const PlanRect& rect, CityPlan& target) const
{
    restamp(
        target, [&](auto&& visit) { forEachRectCell(target, rect, visit); },
        [](PlanCell c) { return c == PlanCell::land ? PlanCell::pier : c; });
}

void CityDesigner::rectBuilt(const PlanRect& rect, CityPlan& target) const
{
    restamp(
        target, [&](auto&& visit) { forEachRectCell(target, rect, visit); },
        [](PlanCell c) { return c == PlanCell::water ? c : PlanCell::built; });
}

void CityDesigner::rectCorridor(const PlanRect& rect, CityPlan& target) const
{
    restamp(
        target, [&](auto&& visit) { forEachRectCell(target, rect, visit); },
        [](PlanCell c) { return c == PlanCell::water ? c : PlanCell::corridor; });
}

void CityDesigner::capsuleCorridor(const PlanCapsule& capsule, CityPlan& target,
                                   const std::function<bool(float, float)>& blocked, uint32_t& counter) const
{
    if (!hasCells(target, target.cellClass.size()))
        return;
    forEachCapsuleCell(target, capsule, [&](size_t index, float x, float z) {
        uint8_t& cell = target.cellClass[index];
        const auto c = PlanCell(cell);
        if (c == PlanCell::corridor)
            return;
        if (c == PlanCell::water) {
            // Water the ground itself calls dry (a title's fill over the cover map) is taken.
            if (isWater && !isWater(x, z)) {
                cell = uint8_t(PlanCell::corridor);
                ++counter;
            }
            return;
        }
        if (!blocked || !blocked(x, z))
            cell = uint8_t(PlanCell::corridor);
        else if (isAnyOf(c, {PlanCell::land, PlanCell::underDeck}))
            cell = uint8_t(PlanCell::titleGround);
    });
}

void CityDesigner::capsuleCorridorMargin(const PlanCapsule& capsule, CityPlan& target,
                                         const std::function<bool(float, float)>& blocked) const
{
    if (!hasCells(target, target.cellClass.size()))
        return;
    forEachCapsuleCell(target, capsule, [&](size_t index, float x, float z) {
        uint8_t& cell = target.cellClass[index];
        const auto c = PlanCell(cell);
        if (!isAnyOf(c, {PlanCell::titleGround, PlanCell::underDeck, PlanCell::built}))
            return;
        if (!blocked || !blocked(x, z))
            cell = uint8_t(PlanCell::corridor);
        else if (c == PlanCell::underDeck)
            cell = uint8_t(PlanCell::titleGround);
    });
}

void CityDesigner::capsuleRamp(const PlanCapsule& capsule, CityPlan& target) const
{
    restamp(
        target, [&](auto&& visit) { forEachCapsuleCell(target, capsule, visit); },
        [](PlanCell c) { return c == PlanCell::water ? c : PlanCell::ramp; });
}

void CityDesigner::capsuleLineCorridor(const PlanCapsule& capsule, CityPlan& target) const
{
    restamp(
        target, [&](auto&& visit) { forEachCapsuleCell(target, capsule, visit); },
        [](PlanCell c) {
            return isAnyOf(c, {PlanCell::land, PlanCell::park, PlanCell::titleGround, PlanCell::underDeck})
                       ? PlanCell::corridor
                       : c;
        });
}

void CityDesigner::polygonRamp(const std::vector<float>& polygon, CityPlan& target) const
{
    const size_t n = polygon.size() / 2;
    if (n < 3)
        return;
    float x0 = polygon[0], x1 = polygon[0], z0 = polygon[1], z1 = polygon[1];
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, polygon[2 * i]);
        x1 = std::max(x1, polygon[2 * i]);
        z0 = std::min(z0, polygon[2 * i + 1]);
        z1 = std::max(z1, polygon[2 * i + 1]);
    }
    const auto inside = [&](float cx, float cz) {
        bool in = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = polygon[2 * i], zi = polygon[2 * i + 1];
            const float xj = polygon[2 * j], zj = polygon[2 * j + 1];
            if ((zi > cz) != (zj > cz) && cx < (xj - xi) * (cz - zi) / (zj - zi) + xi)
                in = !in;
        }
        return in;
    };
    if (!hasCells(target, target.cellClass.size()))
        return;
    forEachCellOfBox(target, x0, z0, x1, z1, [&](size_t index, float x, float z) {
        uint8_t& cell = target.cellClass[index];
        if (isAnyOf(PlanCell(cell), {PlanCell::land, PlanCell::park}) && inside(x, z))
            cell = uint8_t(PlanCell::ramp);
    });
}

void CityDesigner::markRampCells(const PlanCapsule& capsule)
{
    restamp(
        *plan, [&](auto&& visit) { forEachCapsuleCell(*plan, capsule, visit); },
        [](PlanCell c) {
            return isAnyOf(c, {PlanCell::land, PlanCell::park}) ? PlanCell::ramp : c;
        });
}

void CityDesigner::reserveCorridor(const PlanCapsule& capsule)
{
    restamp(
        *plan, [&](auto&& visit) { forEachCapsuleCell(*plan, capsule, visit); },
        [](PlanCell c) {
            return isAnyOf(c, {PlanCell::land, PlanCell::titleGround, PlanCell::underDeck}) ? PlanCell::corridor : c;
        });
}

void CityDesigner::releaseCorridor(const PlanCapsule& capsule, uint32_t line, float halfWidth)
{
    CityPlan& p = *plan;
    if (!hasCells(p, p.cellClass.size()))
        return;
    // Another design line within this reach keeps its corridor.
    const float reach = halfWidth + 20;
    forEachCapsuleCell(p, capsule, [&](size_t index, float x, float z) {
        uint8_t& cell = p.cellClass[index];
        if (PlanCell(cell) != PlanCell::corridor)
            return;
        MotorwayPoint nearest{reach};
        if (!motorwaySegments.empty())
            nearestMotorwayPoint(x, z, {x - reach, z - reach, x + reach, z + reach}, nearest);
        if (!nearest.found || nearest.line == int32_t(line))
            cell = uint8_t(PlanCell::land);
    });
}

void CityDesigner::stampRectMax(const PlanRect& rect, std::vector<float>& grid, float value) const
{
    if (!hasCells(*plan, grid.size()))
        return;
    forEachRectCell(*plan, rect, [&](size_t index, float, float) { grid[index] = std::max(grid[index], value); });
}

void TriangleStamp::stamp(float x0, float z0, float x1, float z1, float x2, float z2, float value) const
{
    const float det = (x2 - x1) * (z0 - z2) + (x0 - x2) * (z1 - z2);
    if (!(std::fabs(det) >= 1e-6f) || !hasCells(plan, grid.size()))
        return;
    // The box only bounds the cells tried: the weights decide, so its rounding changes nothing.
    forEachCellOfBox(plan, std::min({x0, x1, x2}), std::min({z0, z1, z2}), std::max({x0, x1, x2}),
                     std::max({z0, z1, z2}), [&](size_t index, float px, float pz) {
                         const float w0 = ((x2 - x1) * (pz - z2) + (z1 - z2) * (px - x2)) / det;
                         const float w1 = ((x0 - x2) * (pz - z2) + (z2 - z0) * (px - x2)) / det;
                         if (w0 >= -1e-4f && w1 >= -1e-4f && 1 - w0 - w1 >= -1e-4f)
                             grid[index] = std::max(grid[index], value);
                     });
}

} // namespace qv
