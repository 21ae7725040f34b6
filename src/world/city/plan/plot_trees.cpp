#include "world/city/plan/plot_trees.h"

#include "base/lowbias32.h"
#include "world/city/plan/city_plan.h"
#include "world/city/plan/city_set.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The ground classes of a plot's raster on which trees may stand.
bool greenClass(uint8_t value)
{
    return value == 19 || value == 20 || value == 21;
}

// A sparse scatter over the plot's own ground where the noise says bare: about 3% stay.
bool keptOnBareGround(float x, float z)
{
    uint32_t h = uint32_t(int32_t(std::trunc(7 * x))) * 374761393u -
                 uint32_t(int32_t(std::trunc(-7 * z))) * 668265263u + 0x946B2161u;
    h ^= h >> 13;
    h *= 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFFu) * (1.0f / 16777216.0f) <= 0.03f;
}

// A plan cell's class under a point in metres, or -1 off the plan grid.
int planClassAt(const CityPlan& plan, float x, float z)
{
    const double column = std::floor((double(x) - plan.originX) / plan.cell);
    const double row = std::floor((double(z) - plan.originZ) / plan.cell);
    if (!(column >= 0 && row >= 0 && column < plan.columns && row < plan.rows))
        return -1;
    const size_t index = size_t(row) * plan.columns + size_t(column);
    return index < plan.cellClass.size() ? plan.cellClass[index] : -1;
}

// A float held to what an int32 can take, so that trunc of a far point cannot overflow.
float heldCoordinate(float v)
{
    return std::isfinite(v) ? std::clamp(v, -2.0e8f, 2.0e8f) : 0.0f;
}

} // namespace

void shuffleTreeRange(std::vector<std::array<float, 4>>& placements, uint32_t first, uint32_t count, uint32_t seed)
{
    for (uint32_t n = count; n >= 2; --n) {
        seed = lowbias32(seed + n);
        std::swap(placements[size_t(first) + n - 1], placements[size_t(first) + seed % n]);
    }
}

void replantPlotTrees(const TerrainSet& terrain, TerrainGround& ground, const CityPlan& plan, const CityCell& plot,
                      size_t plotIndex, int32_t titleKind, const CitySet& city, uint64_t rasterBytes, size_t cell)
{
    const uint32_t t = terrain.map[cell] & 0x1FFu;
    if (ground.placementRanges.size() < terrain.kinds.size() || t == 0 || t > ground.placementRanges.size())
        return;
    const size_t cells = size_t(terrain.grid_width) * terrain.grid_height;
    if (ground.placementCellRanges.empty())
        ground.placementCellRanges.assign(cells, 0);
    const uint8_t* raster = nullptr;
    if ((titleKind >= 0 || plot.flag) && (plotIndex + 1) * rasterBytes <= plan.groundSlices.size())
        raster = plan.groundSlices.data() + plotIndex * rasterBytes;
    const float units = terrain.units > 0 ? terrain.units : city.units;
    const float cellSize = terrain.cell;
    const float cx = (float(plot.column + terrain.origin_x) + 0.5f) * cellSize;
    const float cz = (float(plot.row + terrain.origin_z) + 0.5f) * cellSize;
    const uint32_t res = city.ground_res;
    const bool ownGround = plot.flag;
    const auto buildingsOf = [&](auto&& each) {
        for (uint32_t b = 0; b < plot.buildingCount; ++b) {
            const size_t index = size_t(plot.firstBuilding) + b;
            if (index < plan.buildings.size() && each(plan.buildings[index]))
                return true;
        }
        return false;
    };

    const auto first = uint32_t(ground.placements.size());
    const std::array<uint32_t, 2> range = ground.placementRanges[t - 1];
    for (uint32_t k = 0; k < range[1] && size_t(range[0]) + k < first; ++k) {
        const std::array<float, 4> p = ground.placements[size_t(range[0]) + k];
        const float X = (p[0] + cx) * units, Z = (p[2] + cz) * units;
        if (raster == nullptr) {
            const bool under = buildingsOf([&](const PlanBuilding& b) {
                return std::fabs(b.dirX * (X - b.x) + b.dirZ * (Z - b.z)) < b.halfLength + 3 &&
                       std::fabs(b.dirX * (Z - b.z) - b.dirZ * (X - b.x)) < b.halfWidth + 3;
            });
            if (under)
                continue;
        } else {
            const double u = std::floor((double(p[0]) / cellSize + 0.5) * res);
            const double v = std::floor((double(p[2]) / cellSize + 0.5) * res);
            if (!(u >= 0 && v >= 0 && u < res && v < res) || !greenClass(raster[size_t(v) * res + size_t(u)]))
                continue;
            const int planClass = planClassAt(plan, X, Z);
            if (planClass == 9 || planClass == 10)
                continue;
            if (ownGround && warpedNoise(X / 170, Z / 170, 401534) <= 0 &&
                !keptOnBareGround(heldCoordinate(X), heldCoordinate(Z)))
                continue;
        }
        ground.placements.push_back({p[0], p[1], p[2], ownGround ? 0.0f : p[3]});
    }
    for (uint32_t m = 0; m < plot.roadsidePointCount; ++m) {
        const size_t index = size_t(plot.firstRoadsidePoint) + m;
        if (3 * index + 2 >= plan.roadsidePoints.size())
            break;
        ground.placements.push_back({plan.roadsidePoints[3 * index] / units - cx, float(262144 + m),
                                     plan.roadsidePoints[3 * index + 1] / units - cz, 0});
    }
    const auto count = uint32_t(ground.placements.size() - first);
    if (count >= 1)
        shuffleTreeRange(ground.placements, first, count, uint32_t(cell) ^ 0x7EE5u);
    ground.placementRanges.push_back({first, count});
    ground.placementKinds.push_back({float(first), float(count), 0, 0});
    ++ground.kindsWithPlacements;
    ground.mostPlacements = std::max(ground.mostPlacements, float(count));
    ground.placementCount = uint32_t(ground.placements.size());
    ground.placementCellRanges[cell] = uint32_t(ground.placementRanges.size());
}

void renumberPlotTreeRanges(const TerrainSet& terrain, TerrainGround& ground, const CitySet& city)
{
    ground.placementCellRanges.clear();
    const size_t cells = size_t(terrain.grid_width) * terrain.grid_height;
    size_t ranges = terrain.kinds.size(); // the title kinds' own come first
    if (ground.placementRanges.size() <= ranges || terrain.map.size() < cells || city.cellKind.size() != cells)
        return;
    std::vector<int64_t> cellOf(city.kinds.size(), -1);
    for (size_t cell = 0; cell < cells; ++cell) {
        const int32_t kind = city.cellKind[cell];
        if (kind >= 0 && size_t(kind) < cellOf.size())
            cellOf[size_t(kind)] = int64_t(cell);
    }
    ground.placementCellRanges.assign(cells, 0);
    for (size_t kind = city.fileKindCount; kind < cellOf.size(); ++kind) {
        if (ranges >= ground.placementRanges.size())
            break; // every plot's range is numbered; the kinds after them are the streets' cells
        if (cellOf[kind] < 0)
            continue;
        const uint32_t t = terrain.map[size_t(cellOf[kind])] & 0x1FFu;
        if (t == 0 || t > ranges)
            continue;
        ground.placementCellRanges[size_t(cellOf[kind])] = uint32_t(++ranges);
    }
}

} // namespace qv
