// Arterials from the ramp feet no street reached to the street network: a least-cost path
// over the plan's cells round each foot, smoothed and snapped on to the street it meets.

#include "world/city/design/city_designer.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/ramp_foot_kind.h"
#include "world/city/plan/segment_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>

namespace qv {

namespace {

constexpr float kWindowReach = 1600;   // metres searched round a foot
constexpr float kTitleGroundNear = 40; // the title's ground is passable this near the foot
constexpr float kBehindAlong = 4;      // cells this far behind the foot, and
constexpr float kBehindAcross = 12;    // within its half width and this, back along its ramp
constexpr float kBehindReach = 600;    // up to this far, are left out
constexpr float kSeedTurnCost = 30;
constexpr float kTargetMargin = 8; // a street's last metres past half the wider width
constexpr float kSnapReach = 60;
constexpr float kShortestLink = 10;
constexpr float kWidestLink = 32;

// Metres of path a metre over a cell of the class costs; 0 not passable.
float cellCost(uint8_t cls, bool nearFoot)
{
    switch (PlanCell(cls)) {
    case PlanCell::outside: return 3;
    case PlanCell::land: return 1;
    case PlanCell::park: return 2.5f;
    case PlanCell::titleGround: return nearFoot ? 1 : 0;
    case PlanCell::underDeck: return 1;
    case PlanCell::landmark: return 2;
    case PlanCell::pier: return 1.5f;
    default: return 0;
    }
}

} // namespace

void LinkSearch::markTargets(uint32_t id)
{
    const CityPlan& p = *designer.plan;
    const uint32_t s = designer.lineSegments.itemFirst[id];
    const uint32_t k = designer.lineSegments.itemSecond[id];
    if (s >= p.streets.size())
        return;
    const StreetLine& line = p.streets[s];
    if (!line.live || line.kind == 6 || line.kind == 7 || size_t(k) + 1 >= line.points.size() / 2)
        return;
    const float* a = &line.points[2 * size_t(k)];
    const float h = std::max(3.0f, line.width * 0.5f - 1);
    float before = 0;
    for (size_t j = 0; j < k; ++j)
        before += std::hypot(line.points[2 * j + 2] - line.points[2 * j],
                             line.points[2 * j + 3] - line.points[2 * j + 1]);
    const float length = std::hypot(a[2] - a[0], a[3] - a[1]);
    const float total = polylineLength(line.points);
    const float endMargin = std::max(line.width, footWidth) * 0.5f + kTargetMargin;
    const auto windowIndex = [&](float v, float origin, int32_t first) {
        return cellIndexOf((v - origin) / p.cell) - first;
    };
    const int32_t c0 = std::max(0, windowIndex(std::min(a[0], a[2]) - h, p.originX, firstColumn));
    const int32_t c1 = std::min(size - 1, windowIndex(std::max(a[0], a[2]) + h, p.originX, firstColumn));
    const int32_t r0 = std::max(0, windowIndex(std::min(a[1], a[3]) - h, p.originZ, firstRow));
    const int32_t r1 = std::min(size - 1, windowIndex(std::max(a[1], a[3]) + h, p.originZ, firstRow));
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            const float x = p.originX + (float(firstColumn + c) + 0.5f) * p.cell;
            const float z = p.originZ + (float(firstRow + r) + 0.5f) * p.cell;
            const SegmentPoint q = nearestOnSegment(x, z, a[0], a[1], a[2], a[3]);
            if (q.distance > h)
                continue;
            const float along = before + q.t * length;
            if (line.noEnds || (along > endMargin && along < total - endMargin))
                target[size_t(r) * size_t(size) + size_t(c)] = 1;
        }
}

void CityDesigner::linkRampFeet()
{
    CityPlan& p = *plan;
    indexStreetSegments();
    if (p.columns == 0 || p.rows == 0 || !(p.cell > 0))
        return;
    LinkSearch search{*this, 0, 0, 0, 0, {}, {}, {}};
    const int32_t reach = int32_t(kWindowReach / p.cell);
    search.size = 2 * reach + 1;
    const size_t window = size_t(search.size) * size_t(search.size);
    search.cost.resize(window);
    search.previous.resize(window);
    search.target.resize(window);
    const float diagonal = std::sqrt(2.0f);

    for (StreetEnd& foot : p.openFeet) {
        if (footServed(foot.x, foot.z))
            continue;
        const int32_t cx = cellIndexOf((foot.x - p.originX) / p.cell), cz = cellIndexOf((foot.z - p.originZ) / p.cell);
        search.firstColumn = cx - reach;
        search.firstRow = cz - reach;
        search.footWidth = foot.width;
        std::fill(search.target.begin(), search.target.end(), uint8_t(0));
        lineSegments.forEachInBox(foot.x - kWindowReach, foot.z - kWindowReach, foot.x + kWindowReach,
                                  foot.z + kWindowReach, [&](uint32_t id) {
                                      search.markTargets(id);
                                      return false;
                                  });
        std::fill(search.cost.begin(), search.cost.end(), 1e30f);
        std::fill(search.previous.begin(), search.previous.end(), -1);
        using Entry = std::pair<float, int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;

        const auto centreOf = [&](int32_t column, int32_t row) {
            return PlanPoint{p.originX + (float(column) + 0.5f) * p.cell, p.originZ + (float(row) + 0.5f) * p.cell};
        };
        const auto behind = [&](PlanPoint c) {
            const float px = c.x - foot.x, pz = c.z - foot.z;
            const float along = foot.dirX * px + foot.dirZ * pz, across = std::fabs(foot.dirX * pz - foot.dirZ * px);
            return along < -kBehindAlong && across < foot.width * 0.5f + kBehindAcross && along > -kBehindReach;
        };
        const auto factor = [&](int32_t column, int32_t row) {
            const PlanPoint c = centreOf(column, row);
            const float dx = c.x - foot.x, dz = c.z - foot.z;
            return cellCost(p.cellClass[size_t(row) * p.columns + size_t(column)],
                            dx * dx + dz * dz < kTitleGroundNear * kTitleGroundNear);
        };
        const auto onGrid = [&](int32_t column, int32_t row) {
            return column >= 0 && row >= 0 && uint32_t(column) < p.columns && uint32_t(row) < p.rows;
        };
        for (int32_t dz = -3; dz <= 3; ++dz)
            for (int32_t dx = -3; dx <= 3; ++dx) {
                const int32_t column = cx + dx, row = cz + dz;
                if (!onGrid(column, row) || behind(centreOf(column, row)) || factor(column, row) == 0)
                    continue;
                const float ox = float(dx) * p.cell, oz = float(dz) * p.cell;
                const float d = std::hypot(ox, oz);
                const float penalty = d > 1 ? 1 - (foot.dirX * ox + foot.dirZ * oz) / d : 0;
                const float cost = d + kSeedTurnCost * penalty;
                const int32_t w = (reach + dz) * search.size + (reach + dx);
                if (cost < search.cost[size_t(w)]) {
                    search.cost[size_t(w)] = cost;
                    queue.emplace(cost, w);
                }
            }

        int32_t found = -1;
        constexpr int32_t kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        while (!queue.empty()) {
            const auto [cost, w] = queue.top();
            queue.pop();
            if (cost > search.cost[size_t(w)])
                continue;
            if (search.target[size_t(w)] != 0) {
                found = w;
                break;
            }
            const int32_t wc = w % search.size, wr = w / search.size;
            for (int k = 0; k < 8; ++k) {
                const int32_t nc = wc + kSteps[k][0], nr = wr + kSteps[k][1];
                if (nc < 0 || nr < 0 || nc >= search.size || nr >= search.size)
                    continue;
                const int32_t column = search.firstColumn + nc, row = search.firstRow + nr;
                if (!onGrid(column, row) || behind(centreOf(column, row)))
                    continue;
                const float f = factor(column, row);
                if (f == 0)
                    continue;
                const float next = cost + f * p.cell * (k >= 4 ? diagonal : 1.0f);
                const int32_t n = nr * search.size + nc;
                if (next < search.cost[size_t(n)]) {
                    search.cost[size_t(n)] = next;
                    search.previous[size_t(n)] = w;
                    queue.emplace(next, n);
                }
            }
        }
        if (found < 0)
            continue;

        std::vector<float> path;
        for (int32_t w = found; w >= 0; w = search.previous[size_t(w)]) {
            const PlanPoint c = centreOf(search.firstColumn + w % search.size, search.firstRow + w / search.size);
            path.insert(path.end(), {c.z, c.x});
        }
        path.insert(path.end(), {foot.z, foot.x});
        std::reverse(path.begin(), path.end());
        simplifyPolyline(path, 2.0f);
        for (int pass = 0; pass < 3; ++pass)
            cutPolylineCorners(path);
        simplifyPolyline(path, 1.0f);

        const size_t n = path.size() / 2;
        float best = 1e30f, sx = path[2 * n - 2], sz = path[2 * n - 1];
        nearestMidLinePoint(sx, sz, {sx - kSnapReach, sz - kSnapReach, sx + kSnapReach, sz + kSnapReach}, best, sx, sz);
        const float px = n >= 2 ? path[2 * n - 4] : foot.x, pz = n >= 2 ? path[2 * n - 3] : foot.z;
        const float dl = std::max(std::hypot(sx - px, sz - pz), 0.001f);
        path[2 * n - 2] = sx + (sx - px) / dl;
        path[2 * n - 1] = sz + (sz - pz) / dl;
        const float length = polylineLength(path);
        if (length < kShortestLink)
            continue;

        StreetLine link;
        link.points = std::move(path);
        link.kind = 0;
        link.width = foot.width > kWidestLink ? kWidestLink : std::max(params->arterialWidth, foot.width);
        link.startJoined = true;
        link.live = true;
        foot.flag = foot.kind;
        foot.kind = kFootLinked;
        foot.value = length;
        addLine(std::move(link));
        indexStreetSegments();
    }
}

} // namespace qv
