// Country roads out of town: from every open arterial end that points into open land, a road
// routed over a coarse grid of the whole terrain map, away from the town, round water and the
// city, preferring gentle slopes, to a far target or on to a country road laid before it.

#include "world/city/design/city_designer.h"
#include "world/city/plan/polyline.h"
#include "world/grid/distance_field.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>

namespace qv {

namespace {

constexpr uint8_t kArterial = 0;
constexpr uint8_t kCountry = 6;
constexpr uint8_t kMotorway = 7;
constexpr float kProbes[3] = {30, 60, 90}; // metres out from an end that must be open country
constexpr uint32_t kCentreStride = 8;      // plan cells between the cells the town centre is taken from
constexpr float kStartReach = 400;
constexpr float kTargetStep = 500;
constexpr float kTargetShare = 0.7f;
constexpr size_t kMostExpanded = 600000;
constexpr float kShortestRoad = 800;
constexpr int kCornerPasses = 4;
constexpr float kSimplify = 1.5f;
constexpr float kSteepCost = 6;
constexpr float kSlopeCost = 40;

struct OpenEnd {
    float x = 0;
    float z = 0;
    float dirX = 0;
    float dirZ = 0;
    float blendX = 0;
    float blendZ = 0;
};

} // namespace

void CityDesigner::layCountryRoads()
{
    CityPlan& p = *plan;
    const CityDesignParams& q = *params;
    const auto onPlan = [&](float x, float z, PlanCell& cls) {
        const float fc = std::floor((x - p.originX) / p.cell), fr = std::floor((z - p.originZ) / p.cell);
        if (!(fc >= 0 && fr >= 0 && fc < float(p.columns) && fr < float(p.rows)))
            return false;
        cls = PlanCell(p.cellClass[size_t(fr) * p.columns + size_t(fc)]);
        return true;
    };

    // 1. The open arterial ends that face open country.
    std::vector<OpenEnd> ends;
    for (const StreetLine& street : p.streets) {
        const size_t n = street.points.size() / 2;
        if (!street.live || street.kind != kArterial || n < 2)
            continue;
        const auto tryEnd = [&](size_t end, size_t next) {
            const float x = street.points[2 * end], z = street.points[2 * end + 1];
            const float dx = x - street.points[2 * next], dz = z - street.points[2 * next + 1];
            const float length = std::hypot(dx, dz);
            if (length < 0.001f)
                return;
            const float ux = dx / length, uz = dz / length;
            for (float s : kProbes) {
                PlanCell cls = PlanCell::outside;
                const float px = x + s * ux, pz = z + s * uz;
                if (onPlan(px, pz, cls) ? cls != PlanCell::outside : offGroundAt(px, pz))
                    return;
            }
            ends.push_back({x, z, ux, uz, 0, 0});
        };
        if (!street.startJoined)
            tryEnd(0, 1);
        if (!street.endJoined)
            tryEnd(n - 1, n - 2);
    }

    // 2, 3. The town's centre and each end's direction blended towards away from it.
    double sumX = 0, sumZ = 0;
    uint32_t centres = 0;
    for (uint32_t j = 0; j < p.rows; j += kCentreStride)
        for (uint32_t i = 0; i < p.columns; i += kCentreStride)
            if (p.cellClass[size_t(j) * p.columns + i] == uint8_t(PlanCell::land)) {
                sumX += p.originX + float(i) * p.cell;
                sumZ += p.originZ + float(j) * p.cell;
                ++centres;
            }
    const float centreX = centres > 0 ? float(sumX / centres) : 0.0f;
    const float centreZ = centres > 0 ? float(sumZ / centres) : 0.0f;
    for (OpenEnd& e : ends) {
        float ax = e.x - centreX, az = e.z - centreZ;
        const float al = std::max(std::hypot(ax, az), 0.001f);
        ax /= al;
        az /= al;
        const float bx = 0.4f * e.dirX + 0.6f * ax, bz = 0.4f * e.dirZ + 0.6f * az;
        const float bl = std::max(std::hypot(bx, bz), 0.001f);
        e.blendX = bx / bl;
        e.blendZ = bz / bl;
    }

    // 4. The routing grid over the whole terrain map.
    if (terrain == nullptr || !(q.countryCell > 0))
        return;
    const float mapCell = terrain->cell * units;
    const auto width = int32_t(float(terrain->grid_width) * mapCell / q.countryCell);
    const auto height = int32_t(float(terrain->grid_height) * mapCell / q.countryCell);
    if (width <= 0 || height <= 0)
        return;
    const float ox = float(terrain->origin_x) * mapCell, oz = float(terrain->origin_z) * mapCell;
    const size_t cells = size_t(width) * size_t(height);
    std::vector<float> ground(cells, 0), townDistance;
    std::vector<uint8_t> blocked(cells, 0), town(cells, 0);
    std::vector<uint32_t> owner(cells, 0);
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i) {
            const size_t c = size_t(j) * size_t(width) + size_t(i);
            const float x = ox + (float(i) + 0.5f) * q.countryCell, z = oz + (float(j) + 0.5f) * q.countryCell;
            ground[c] = groundHeight ? groundHeight(x, z) : 0.0f;
            PlanCell cls = PlanCell::outside;
            const bool city = onPlan(x, z, cls) && cls != PlanCell::outside && cls != PlanCell::water;
            blocked[c] = offGroundAt(x, z) || city ? 1 : 0;
            town[c] = city ? 1 : 0;
        }
    distanceField(town, uint32_t(width), uint32_t(height), townDistance, workerThreads());
    for (float& d : townDistance)
        d *= q.countryCell;

    const auto inner = [&](int32_t i, int32_t j) { return i >= 1 && i < width - 1 && j >= 1 && j < height - 1; };
    const auto cellOf = [&](float x, float z, int32_t& i, int32_t& j) {
        i = cellIndexOf(std::floor((x - ox) / q.countryCell));
        j = cellIndexOf(std::floor((z - oz) / q.countryCell));
        return inner(i, j) && blocked[size_t(j) * size_t(width) + size_t(i)] == 0;
    };
    std::vector<float> cost(cells);
    std::vector<int32_t> parent(cells);
    std::vector<std::pair<uint32_t, uint32_t>> laid; // street index, join count
    std::vector<PlanPoint> used;
    constexpr int32_t kMoves[16][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},  {1, 1}, {1, -1}, {-1, 1}, {-1, -1},
                                       {2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {1, 2}, {1, -2}, {-1, 2}, {-1, -2}};

    // 5. A road from each end in turn.
    for (const OpenEnd& e : ends) {
        const bool crowded = std::any_of(
            used.begin(), used.end(), [&](PlanPoint u) { return std::hypot(u.x - e.x, u.z - e.z) < q.countrySpacing; });
        if (crowded)
            continue;
        int32_t si = 0, sj = 0;
        bool started = false;
        for (float s = 0; s < kStartReach && !started; s += q.countryCell / 2)
            started = cellOf(e.x + s * e.dirX, e.z + s * e.dirZ, si, sj);
        if (!started || !(kTargetShare * q.countryReach > 0))
            continue;
        int32_t ti = 0, tj = 0;
        bool targeted = false;
        for (int k = 0; kTargetStep * float(k) < kTargetShare * q.countryReach && !targeted; ++k) {
            const float reach = q.countryReach - kTargetStep * float(k);
            targeted = cellOf(e.x + reach * e.blendX, e.z + reach * e.blendZ, ti, tj);
        }
        if (!targeted)
            continue;

        const auto index = [&](int32_t i, int32_t j) { return int32_t(j * width + i); };
        const auto estimate = [&](int32_t c) {
            return std::hypot(float(c % width - ti), float(c / width - tj)) * q.countryCell * q.countryReuse;
        };
        std::fill(cost.begin(), cost.end(), 1e30f);
        std::fill(parent.begin(), parent.end(), -1);
        using Entry = std::pair<float, int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        const int32_t start = index(si, sj), target = index(ti, tj);
        cost[size_t(start)] = 0;
        queue.emplace(0.0f, start);
        int32_t goal = -1;
        size_t expanded = 0;
        while (!queue.empty() && expanded < kMostExpanded) {
            const auto [key, c] = queue.top();
            queue.pop();
            if (key - estimate(c) > cost[size_t(c)] + 0.001f)
                continue;
            if (c == target ||
                (owner[size_t(c)] != 0 && c != start && townDistance[size_t(c)] > q.countryJoinDistance)) {
                goal = c;
                break;
            }
            ++expanded;
            const int32_t ci = c % width, cj = c / width;
            for (const auto& m : kMoves) {
                const int32_t ni = ci + m[0], nj = cj + m[1];
                if (!inner(ni, nj) || blocked[size_t(index(ni, nj))] != 0)
                    continue;
                if ((std::abs(m[0]) == 2 || std::abs(m[1]) == 2) &&
                    blocked[size_t(index(ci + m[0] / 2, cj + m[1] / 2))] != 0)
                    continue;
                const int32_t n = index(ni, nj);
                const float len = std::hypot(float(m[0]), float(m[1])) * q.countryCell;
                const float slope = std::fabs(ground[size_t(n)] - ground[size_t(c)]) / len;
                float step = len * (kSlopeCost * slope * slope + 1 + (slope > q.countrySteepSlope ? kSteepCost : 0.0f));
                if (owner[size_t(n)] != 0 && townDistance[size_t(n)] > q.countryJoinDistance)
                    step *= q.countryReuse;
                if (cost[size_t(c)] + step < cost[size_t(n)]) {
                    cost[size_t(n)] = cost[size_t(c)] + step;
                    parent[size_t(n)] = c;
                    queue.emplace(cost[size_t(n)] + estimate(n), n);
                }
            }
        }
        if (goal < 0)
            continue;

        std::vector<int32_t> route;
        for (int32_t c = goal; c >= 0; c = parent[size_t(c)])
            route.push_back(c);
        std::reverse(route.begin(), route.end());
        std::vector<float> path = {e.x, e.z};
        for (int32_t c : route)
            path.insert(path.end(), {ox + (float(c % width) + 0.5f) * q.countryCell,
                                     oz + (float(c / width) + 0.5f) * q.countryCell});
        if (polylineLength(path) < kShortestRoad)
            continue;
        if (goal != target && owner[size_t(goal)] != 0 && owner[size_t(goal)] <= laid.size())
            ++laid[owner[size_t(goal)] - 1].second;
        const auto mark = uint32_t(laid.size() + 1);
        for (size_t k = 0; k < path.size(); k += 2) {
            int32_t i = 0, j = 0;
            cellOf(path[k], path[k + 1], i, j);
            if (inner(i, j) && owner[size_t(index(i, j))] == 0)
                owner[size_t(index(i, j))] = mark;
        }
        for (int pass = 0; pass < kCornerPasses; ++pass)
            cutPolylineCorners(path);
        simplifyPolyline(path, kSimplify);

        StreetLine road;
        road.points = std::move(path);
        road.kind = kCountry;
        road.width = q.countryWidth;
        road.startJoined = road.endJoined = true;
        road.live = true;
        laid.emplace_back(uint32_t(p.streets.size()), 0);
        addLine(std::move(road));
        used.push_back({e.x, e.z});
        ++p.stats.countryRoads;
    }

    // 6. A joined country road long enough becomes a road of the motorway's kind.
    for (const auto& [street, joins] : laid) {
        StreetLine& road = p.streets[street];
        if (joins >= 1 && polylineLength(road.points) >= q.motorwayMinLength) {
            road.kind = kMotorway;
            road.width = q.motorwayStreetWidth;
            ++p.stats.countryRoadsMotorway;
            ++p.stats.streetsAdded[kMotorway];
        }
    }
    indexStreetSegments();
}

} // namespace qv
