#include "world/city/plan/plan_traffic.h"

#include "world/city/plan/city_plan.h"
#include "world/city/plan/unit_hash.h"
#include "world/terrain/ground_queries.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The most cell boundaries one stretch is cut at: a plan's stretch spans a few cells, and a
// broken bake must not spin the cut loop.
constexpr int64_t kMostBoundaryCuts = 1 << 16;

// Adds the parameters at which a stretch from a to a + d crosses the multiples of size.
void addBoundaryCuts(float a, float d, float size, std::vector<float>& cuts)
{
    if (!(std::fabs(d) >= 0.001f) || !(size > 0))
        return;
    const float lo = std::min(a, a + d), hi = std::max(a, a + d);
    const double first = std::ceil(double(lo) / size);
    if (!std::isfinite(first) || !std::isfinite(hi))
        return;
    for (int64_t k = 0; k < kMostBoundaryCuts && (first + double(k)) * size < hi; ++k)
        cuts.push_back(float(((first + double(k)) * size - a) / d));
}

// The terrain cell under a world point as an index into the per-cell lists, or -1 off the grid.
int64_t cellIndexAt(const TerrainSet& terrain, float x, float z)
{
    const double column = std::floor(double(x) / terrain.cell) - terrain.origin_x;
    const double row = std::floor(double(z) / terrain.cell) - terrain.origin_z;
    if (!(column >= 0 && row >= 0 && column < terrain.grid_width && row < terrain.grid_height))
        return -1;
    return int64_t(row) * terrain.grid_width + int64_t(column);
}

void cellCentre(const TerrainSet& terrain, int64_t index, float& x, float& z)
{
    const int64_t column = index % terrain.grid_width, row = index / terrain.grid_width;
    x = (float(column + terrain.origin_x) + 0.5f) * terrain.cell;
    z = (float(row + terrain.origin_z) + 0.5f) * terrain.cell;
}

// The vehicles' draws of one lane: its spacing, count and speed come from the caller; each
// vehicle's jitter, class and random value from the two seeds.
struct LaneDraws {
    uint32_t laneSeed;  // O in the line traffic, N in the street traffic
    uint32_t placeSeed; // S, J
    float spacing;
    uint32_t count;
    float heavyBelow;  // class 2 below this draw
    float mediumBelow; // class 1 below this one
};

void layLane(const LaneDraws& draws, float pieceLength, float units, CityVehicle base, std::vector<CityVehicle>& out)
{
    for (uint32_t l = 0; l < draws.count; ++l) {
        const uint32_t step = l * 0xC2B2AE3Du;
        const float jitter = (unitHash(draws.laneSeed ^ (step + 0x55EF1301u) ^ draws.placeSeed) - 0.5f) * 0.5f *
                             draws.spacing;
        const float offset = wrapPhase(std::fmod(float(l) * draws.spacing + jitter + pieceLength, pieceLength),
                                       pieceLength);
        const float r = unitHash(draws.placeSeed ^ draws.laneSeed ^ (step + 0xD21BA175u));
        CityVehicle v = base;
        v.phase = offset / units;
        v.vehicleClass = r < draws.heavyBelow ? 2.0f : r < draws.mediumBelow ? 1.0f : 0.0f;
        v.random = unitHash((step + 0xF9FE1A95u) ^ draws.laneSeed ^ draws.placeSeed);
        out.push_back(v);
    }
}

// Cuts 0 and 1 and the others given, sorted; the pieces between them.
void sortCuts(std::vector<float>& cuts)
{
    cuts.push_back(0);
    cuts.push_back(1);
    std::sort(cuts.begin(), cuts.end());
}

void layLineRun(const TerrainSet& terrain, const DesignLine& line, uint32_t lineIndex, uint32_t run, size_t c, size_t e,
                float units, CellVehicles& lists, float density)
{
    const auto P = [&](size_t k, int a) { return line.points[3 * k + size_t(a)]; };
    const float dx = P(e, 0) - P(c, 0), dz = P(e, 1) - P(c, 1);
    const float chord = std::hypot(dx, dz);
    const float runLength = chord * units;
    if (!(runLength >= 20))
        return;
    const float ux = dx / chord, uz = dz / chord;
    std::vector<float> cuts;
    addBoundaryCuts(P(c, 0), dx, terrain.cell, cuts);
    addBoundaryCuts(P(c, 1), dz, terrain.cell, cuts);
    sortCuts(cuts);
    const RoadSection& r = line.section;
    const uint32_t lanes = r.express_lanes + r.collector_lanes;
    for (size_t piece = 0; piece + 1 < cuts.size(); ++piece) {
        const float t0 = cuts[piece], t1 = cuts[piece + 1];
        const float pieceLength = (t1 - t0) * runLength;
        if (!(pieceLength >= 18))
            continue;
        const float tm = (t0 + t1) / 2;
        const int64_t cell = cellIndexAt(terrain, P(c, 0) + tm * dx, P(c, 1) + tm * dz);
        if (cell < 0)
            continue;
        float cx = 0, cz = 0;
        cellCentre(terrain, cell, cx, cz);
        const uint32_t S = (lineIndex * 7919u + run * 131u + 8050u + uint32_t(piece)) * 0x9E3779B1u;
        for (uint32_t K = 0; K < 2; ++K)
            for (uint32_t k = 0; k < lanes; ++k) {
                const bool express = k < r.express_lanes;
                const float lateral = express
                                          ? r.median_m / 2 + r.inner_shoulder_m + (float(k) + 0.5f) * r.lane_m
                                          : r.median_m / 2 + r.inner_shoulder_m + float(r.express_lanes) * r.lane_m +
                                                r.express_shoulder_m + r.separator_m + r.collector_shoulder_m +
                                                (float(k - r.express_lanes) + 0.5f) * r.lane_m;
                const float side = K == 0 ? 1.0f : -1.0f;
                const float ts = K == 0 ? t0 : t1, te = K == 0 ? t1 : t0;
                const float sx = P(c, 0) + ts * dx - uz * lateral / units * side;
                const float sz = P(c, 1) + ts * dz + ux * lateral / units * side;
                const uint32_t O = (k + 16 * K + 0x7F4A7C15u) * 0x85EBCA77u;
                const uint32_t seed = O ^ S;
                const float spacing = (express ? 48.0f : 40.0f) / (0.55f + 0.9f * unitHash(seed ^ 0x0AD5B16Au)) /
                                      density;
                const auto count = uint32_t(unitHash(seed ^ 0xD7E16B86u) + pieceLength / spacing);
                const float speed = (express ? 27.0f : 20.0f) + 7 * unitHash(seed ^ 0xCD885FA7u);
                CityVehicle base;
                base.x = sx - cx;
                base.z = sz - cz;
                base.dirX = ux * side;
                base.dirZ = uz * side;
                base.length = pieceLength / units;
                base.speed = speed / units;
                base.yStart = P(c, 2) + ts * (P(e, 2) - P(c, 2));
                base.yEnd = P(c, 2) + te * (P(e, 2) - P(c, 2));
                base.mode = 1;
                layLane({O, S, spacing, count, 0.14f, 0.26f}, pieceLength, units, base, lists[size_t(cell)]);
            }
    }
}

// How a street kind's traffic runs: lanes a side (0: from the width), lane width, the first
// lane's offset, the spacing base, the speed's least and spread, and the share of heavy ones.
struct StreetTraffic {
    uint32_t lanes;
    float laneWidth;
    float firstOffset;
    float spacing;
    float speed;
    float speedSpread;
    float heavyBelow;
};

constexpr StreetTraffic kStreetTraffic[8] = {
    {0, 3.3f, 0.5f, 30, 12, 5, 0.05f}, {2, 3.3f, 0, 36, 10, 4, 0.05f},    {1, 3.3f, 0, 46, 7, 4, 0.05f},
    {2, 3.3f, 0, 36, 10, 4, 0.05f},    {1, 3.3f, 0, 46, 7, 4, 0.05f},     {2, 3.3f, 0, 36, 10, 4, 0.05f},
    {1, 3.3f, 0, 150, 17, 7, 0.12f},   {3, 3.6f, 1.6f, 55, 24, 8, 0.12f},
};

// Whether a raised road passes near the segment: one of its every fourth points within its
// reach and 3 m more.
bool raisedRoadNear(const CityPlan& plan, float units, float ax, float az, float bx, float bz)
{
    const float dx = bx - ax, dz = bz - az;
    const float d2 = std::max(dx * dx + dz * dz, 1e-6f);
    for (const StreetBridge& road : plan.streetBridges) {
        const float reach = road.width * 0.5f + 3;
        for (size_t k = 0; 3 * k + 1 < road.points.size(); k += 4) {
            const float px = road.points[3 * k] * units, pz = road.points[3 * k + 1] * units;
            const float t = std::clamp(((px - ax) * dx + (pz - az) * dz) / d2, 0.0f, 1.0f);
            if (std::hypot(px - (ax + t * dx), pz - (az + t * dz)) <= reach)
                return true;
        }
    }
    return false;
}

} // namespace

float wrapPhase(float value, float length)
{
    if (!(length > 0) || !std::isfinite(value))
        return 0;
    if (value < 0)
        value += length;
    return value >= 0 && value < length ? value : 0.0f;
}

std::vector<RaisedRoadBox> raisedRoadBoxes(const CityPlan& plan)
{
    std::vector<RaisedRoadBox> boxes(plan.streetBridges.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const std::vector<float>& points = plan.streetBridges[i].points;
        for (size_t k = 0; 3 * k + 2 < points.size(); ++k) {
            boxes[i].x0 = std::min(boxes[i].x0, points[3 * k]);
            boxes[i].z0 = std::min(boxes[i].z0, points[3 * k + 1]);
            boxes[i].x1 = std::max(boxes[i].x1, points[3 * k]);
            boxes[i].z1 = std::max(boxes[i].z1, points[3 * k + 1]);
        }
    }
    return boxes;
}

bool raisedRoadY(const CityPlan& plan, const std::vector<RaisedRoadBox>& boxes, float units, float x, float z, float& y)
{
    const float qx = x / units, qz = z / units;
    float best = 0;
    bool found = false;
    for (size_t i = 0; i < plan.streetBridges.size() && i < boxes.size(); ++i) {
        const StreetBridge& road = plan.streetBridges[i];
        const size_t n = road.points.size() / 3;
        if (n < 2)
            continue;
        const float reach = (road.width * 0.5f + 1) / units;
        const RaisedRoadBox& box = boxes[i];
        if (qx < box.x0 - reach || qx > box.x1 + reach || qz < box.z0 - reach || qz > box.z1 + reach)
            continue;
        const float far = 60 / units;
        for (size_t k = 0; k + 1 < n; ++k) {
            const float* a = &road.points[3 * k];
            const float* b = a + 3;
            if (std::fabs(a[0] - qx) > far && std::fabs(b[0] - qx) > far)
                continue;
            const float dx = b[0] - a[0], dz = b[1] - a[1];
            const float t = std::clamp(((qx - a[0]) * dx + (qz - a[1]) * dz) / std::max(dx * dx + dz * dz, 1e-6f), 0.0f,
                                       1.0f);
            const float d = std::hypot(qx - (a[0] + t * dx), qz - (a[1] + t * dz));
            if (d < reach && (!found || d < best)) {
                best = d;
                found = true;
                y = a[2] + t * (b[2] - a[2]);
            }
        }
    }
    return found;
}

PlanSurface planSurface(const TerrainSet& terrain, const TerrainGround& ground, const CityPlan& plan,
                        const CitySet& city, const std::vector<RaisedRoadBox>& boxes, float units)
{
    return [&terrain, &ground, &plan, &city, &boxes, units](float x, float z, bool& onGround) {
        onGround = false;
        float y = 0;
        if (raisedRoadY(plan, boxes, units, x, z, y))
            return y;
        const int64_t cell = cellIndexAt(terrain, x / units, z / units);
        if (cell >= 0 && size_t(cell) < terrain.map.size()) {
            const uint32_t kind = terrain.map[size_t(cell)] & 0x1FFu;
            if (kind != 0 && kind < city.kindMap.size()) {
                const int32_t index = city.kindMap[kind];
                if (index >= 0 && size_t(index) < city.kinds.size())
                    return city.kinds[size_t(index)].base;
            }
        }
        onGround = true;
        return groundHeightAt(terrain, ground, x / units, z / units);
    };
}

void layLineTraffic(const TerrainSet& terrain, const CityPlan& plan, float units, CellVehicles& lists, float density)
{
    lists.assign(size_t(terrain.grid_width) * terrain.grid_height, {});
    if (!(density > 0))
        return;
    for (size_t index = 0; index < plan.designLines.size(); ++index) {
        const DesignLine& line = plan.designLines[index];
        const size_t n = line.points.size() / 3;
        const auto P = [&](size_t k, int a) { return line.points[3 * k + size_t(a)]; };
        uint32_t run = 0;
        for (size_t c = 0; c + 1 < n; ++run) {
            size_t e = c + 1;
            for (size_t i = c + 1; i < n; ++i) {
                const float dx = P(i, 0) - P(c, 0), dz = P(i, 1) - P(c, 1), dy = P(i, 2) - P(c, 2);
                const float d2 = std::max(dx * dx + dz * dz, 1e-9f);
                bool fits = std::sqrt(d2) * units <= 400;
                for (size_t k = c + 1; k < i && fits; ++k) {
                    const float ex = P(k, 0) - P(c, 0), ez = P(k, 1) - P(c, 1);
                    const float t = (ex * dx + ez * dz) / d2;
                    const float side = std::fabs(ex * dz - ez * dx) / std::sqrt(d2) * units;
                    const float rise = std::fabs(P(c, 2) + t * dy - P(k, 2)) * units;
                    fits = side <= 0.15f && rise <= 0.05f;
                }
                if (!fits)
                    break;
                e = i;
            }
            layLineRun(terrain, line, uint32_t(index), run, c, e, units, lists, density);
            c = e;
        }
    }
}

void layStreetTraffic(const TerrainSet& terrain, const CityPlan& plan, float units, CellVehicles& lists, float density,
                      const PlanSurface& surface)
{
    lists.assign(size_t(terrain.grid_width) * terrain.grid_height, {});
    const float cellMetres = terrain.cell * units;
    uint32_t counter = 0;
    for (const StreetLine& street : plan.streets) {
        if (!street.live)
            continue;
        for (size_t k = 0; 2 * k + 3 < street.points.size(); ++k, ++counter) {
            if (street.kind >= 8)
                continue;
            const StreetTraffic& kind = kStreetTraffic[street.kind];
            const float ax = street.points[2 * k], az = street.points[2 * k + 1];
            const float bx = street.points[2 * k + 2], bz = street.points[2 * k + 3];
            const float dx = bx - ax, dz = bz - az;
            const float length = std::hypot(dx, dz);
            if (!(length >= 20))
                continue;
            const float ux = dx / length, uz = dz / length;
            std::vector<float> cuts;
            const auto every = [&](float step) {
                for (int64_t m = 1; m < kMostBoundaryCuts && float(m) * step < length; ++m)
                    cuts.push_back(float(m) * step / length);
            };
            if (street.kind == 6 || street.kind == 7)
                every(50);
            if (raisedRoadNear(plan, units, ax, az, bx, bz))
                every(24);
            addBoundaryCuts(ax, dx, cellMetres, cuts);
            addBoundaryCuts(az, dz, cellMetres, cuts);
            sortCuts(cuts);
            const uint32_t lanes = kind.lanes != 0
                                       ? kind.lanes
                                       : uint32_t(std::clamp(std::floor(street.width / 2 / 3.3f), 1.0f, 3.0f));
            const uint32_t J = counter * 0x9E3779B1u;
            for (size_t piece = 0; piece + 1 < cuts.size(); ++piece) {
                const float t0 = cuts[piece], t1 = cuts[piece + 1];
                const float pieceLength = (t1 - t0) * length;
                if (!(pieceLength >= 18))
                    continue;
                const float tm = (t0 + t1) / 2;
                const int64_t cell = cellIndexAt(terrain, (ax + tm * dx) / units, (az + tm * dz) / units);
                if (cell < 0)
                    continue;
                float cx = 0, cz = 0;
                cellCentre(terrain, cell, cx, cz);
                const float ends[2][2] = {{ax + t0 * dx, az + t0 * dz}, {ax + t1 * dx, az + t1 * dz}};
                bool ground0 = false, ground1 = false;
                const float y0 = surface(ends[0][0], ends[0][1], ground0);
                const float y1 = surface(ends[1][0], ends[1][1], ground1);
                for (uint32_t i = 0; i < 2; ++i)
                    for (uint32_t j = 0; j < lanes; ++j) {
                        const float side = i == 0 ? 1.0f : -1.0f;
                        const float lateral = (float(j) + 0.5f) * kind.laneWidth + kind.firstOffset;
                        const float sx = ends[i][0] - uz * lateral * side, sz = ends[i][1] + ux * lateral * side;
                        const uint32_t N = (j + 16 * uint32_t(piece) + 8 * i + 0x7F4A7C15u) * 0x85EBCA77u;
                        const uint32_t O = N ^ J;
                        const float spacing = kind.spacing / (0.5f + 0.9f * unitHash(O ^ 0x0AD5B16Au)) /
                                              std::max(density, 0.001f);
                        const float speed = kind.speed + kind.speedSpread * unitHash(O ^ 0xCD885FA7u);
                        const auto count = uint32_t(unitHash(O ^ 0xD7E16B86u) + pieceLength / spacing);
                        CityVehicle base;
                        base.x = sx / units - cx;
                        base.z = sz / units - cz;
                        base.dirX = ux * side;
                        base.dirZ = uz * side;
                        base.length = pieceLength / units;
                        base.speed = speed / units;
                        base.yStart = i == 0 ? y0 : y1;
                        base.yEnd = i == 0 ? y1 : y0;
                        base.mode = ground0 && ground1 ? 3.0f : 1.0f;
                        layLane({N, J, spacing, count, kind.heavyBelow, 0.2f}, pieceLength, units, base,
                                lists[size_t(cell)]);
                    }
            }
        }
    }
}

} // namespace qv
