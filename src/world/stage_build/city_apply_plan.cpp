#include "world/stage_build/city_build.h"

#include "world/city/design/city_design_driver.h"
#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/plan_traffic.h"
#include "world/city/plan/plot_trees.h"
#include "world/city/plan/unit_hash.h"
#include "world/terrain/ground_queries.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The lowest and highest ground elevation (world units, up) at a cell's centre, corners and
// edge middles.
void groundSpan(const TerrainSet& terrain, const TerrainGround& ground, float cx, float cz, float& low, float& high)
{
    low = 1e30f;
    high = -1e30f;
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) {
            const float e = -groundHeightAt(terrain, ground, cx + float(a) * terrain.cell / 2,
                                            cz + float(b) * terrain.cell / 2);
            low = std::min(low, e);
            high = std::max(high, e);
        }
}

// Whether a title kind's building stays on a plot: containers always, towers and blocks of a
// height of their own.
bool keptOnPlot(const CitySet& city, const CityBuilding& building)
{
    if (building.style >= city.styles.size())
        return false;
    const uint8_t arch = city.styles[building.style].arch;
    return arch == kArchContainers || (building.height > 0 && (arch == kArchTower || arch == kArchBlock));
}

void appendVehicles(CitySet& city, const std::vector<CityVehicle>& list)
{
    city.vehicles.insert(city.vehicles.end(), list.begin(), list.end());
}

class PlanApply {
public:
    PlanApply(const TerrainSet& terrain, TerrainGround& ground, const CityPlan& plan, CitySet& city)
        : terrain_(terrain), ground_(ground), plan_(plan), city_(city),
          units_(terrain.units > 0 ? terrain.units : city.units),
          rasterBytes_(2 * uint64_t(city.ground_res) * city.ground_res)
    {}

    void run();

private:
    // The city's kind for a title kind, or -1.
    int32_t kindOfTitleKind(uint32_t t) const
    {
        const int32_t index = t != 0 && t < city_.kindMap.size() ? city_.kindMap[t] : -1;
        return index >= 0 && size_t(index) < city_.kinds.size() ? index : -1;
    }
    void appendRaster(size_t plotIndex)
    {
        const uint64_t at = plotIndex * rasterBytes_;
        if (at + rasterBytes_ <= plan_.groundSlices.size())
            city_.rasters.insert(city_.rasters.end(), plan_.groundSlices.begin() + ptrdiff_t(at),
                                 plan_.groundSlices.begin() + ptrdiff_t(at + rasterBytes_));
        else
            city_.rasters.resize(city_.rasters.size() + rasterBytes_, 0);
        ++city_.rasterCount;
    }
    void applyPlot(size_t i);
    void applyCell(size_t cell);
    void finishKind(CityKind& kind, size_t cell, float extraHeight)
    {
        city_.cityKindExtents(kind, extraHeight);
        city_.cellKind[cell] = int32_t(city_.kinds.size());
        city_.kinds.push_back(kind);
    }

    const TerrainSet& terrain_;
    TerrainGround& ground_;
    const CityPlan& plan_;
    CitySet& city_;
    float units_;
    uint64_t rasterBytes_;
    CellVehicles lineLists_;
    CellVehicles streetLists_;
};

void PlanApply::run()
{
    const size_t cells = size_t(terrain_.grid_width) * terrain_.grid_height;
    city_.cellKind.assign(cells, -1);
    if (city_.ground_res != plan_.groundRes || terrain_.map.size() < cells)
        return;
    const std::vector<RaisedRoadBox> boxes = raisedRoadBoxes(plan_);
    layLineTraffic(terrain_, plan_, units_, lineLists_, city_.trafficDensity);
    streetLists_.assign(cells, {});
    if (city_.trafficDensity > 0) {
        const PlanSurface surface = planSurface(terrain_, ground_, plan_, city_, boxes, units_);
        layStreetTraffic(terrain_, plan_, units_, streetLists_, city_.trafficDensity, surface);
    }
    for (size_t i = 0; i < plan_.cityCells.size(); ++i)
        applyPlot(i);
    for (size_t cell = 0; cell < cells; ++cell)
        if (city_.cellKind[cell] < 0)
            applyCell(cell);
}

void PlanApply::applyPlot(size_t i)
{
    const CityCell& plot = plan_.cityCells[i];
    if (plot.column < 0 || plot.row < 0 || uint32_t(plot.column) >= terrain_.grid_width ||
        uint32_t(plot.row) >= terrain_.grid_height)
        return;
    const size_t cell = size_t(plot.row) * terrain_.grid_width + size_t(plot.column);
    const uint32_t t = terrain_.map[cell] & 0x1FFu;
    const int32_t T = kindOfTitleKind(t);
    const float cx = (float(plot.column + terrain_.origin_x) + 0.5f) * terrain_.cell;
    const float cz = (float(plot.row + terrain_.origin_z) + 0.5f) * terrain_.cell;
    CityKind kind;
    kind.cells = 1;
    kind.planMade = 1;
    kind.firstBuilding = uint32_t(city_.buildings.size());
    float span = 0;
    if (T < 0) {
        kind.noRaster = plot.flag ? 0 : 1;
        float low = 0, high = 0;
        groundSpan(terrain_, ground_, cx, cz, low, high);
        kind.base = -low;
        span = high - low;
        if (plot.flag) {
            kind.rasterSlice = city_.rasterCount;
            appendRaster(i);
        }
    } else {
        const CityKind title = city_.kinds[size_t(T)];
        kind.base = title.base;
        const bool replaced = t < city_.replaced.size() && city_.replaced[t] != 0;
        for (uint32_t b = 0; !replaced && b < title.buildingCount; ++b) {
            const size_t index = size_t(title.firstBuilding) + b;
            if (index < city_.buildings.size() && keptOnPlot(city_, city_.buildings[index])) {
                const CityBuilding building = city_.buildings[index];
                city_.buildings.push_back(building);
            }
        }
        kind.firstVehicle = uint32_t(city_.vehicles.size());
        for (uint32_t v = 0; v < title.vehiclesOnDecks; ++v) {
            const size_t index = size_t(title.firstVehicle) + v;
            if (index >= kind.firstVehicle)
                break;
            const CityVehicle vehicle = city_.vehicles[index];
            if (plan_.designLines.empty() || !(vehicle.mode > 1.5f))
                city_.vehicles.push_back(vehicle);
        }
        kind.vehiclesOnDecks = uint32_t(city_.vehicles.size()) - kind.firstVehicle;
        kind.rasterSlice = city_.rasterCount;
        appendRaster(i);
    }
    for (uint32_t j = 0; j < plot.buildingCount; ++j) {
        const size_t index = size_t(plot.firstBuilding) + j;
        if (index >= plan_.buildings.size())
            break;
        const PlanBuilding& b = plan_.buildings[index];
        CityBuilding building;
        building.x = b.x / units_ - cx;
        building.z = b.z / units_ - cz;
        building.halfWidth = b.halfLength / units_;
        building.halfDepth = b.halfWidth / units_;
        building.axisX = b.dirX;
        building.axisZ = b.dirZ;
        building.rank = std::clamp(b.rank, 0.0f, 0.999f) + (b.shaft ? 2.0f : 0.0f);
        building.style = b.bytes[0];
        const uint32_t seed = ((uint32_t(plot.column) * 906844735u - uint32_t(plot.row) * 1640531535u) ^
                               (j * 0x85EBCA77u + 0xC1CF3FC3u)) ^
                              0xF0CD66D8u;
        const float g = 0.46f + 0.16f * unitHash(seed);
        building.colour = {g, 0.99f * g, 0.97f * g};
        building.height = -b.height / units_;
        city_.buildings.push_back(building);
    }
    kind.buildingCount = uint32_t(city_.buildings.size()) - kind.firstBuilding;
    replantPlotTrees(terrain_, ground_, plan_, plot, i, T, city_, rasterBytes_, cell);
    if (T < 0)
        kind.firstVehicle = uint32_t(city_.vehicles.size());
    appendVehicles(city_, streetLists_[cell]);
    appendVehicles(city_, lineLists_[cell]);
    kind.vehicleCount = uint32_t(city_.vehicles.size()) - kind.firstVehicle;
    finishKind(kind, cell, span);
}

void PlanApply::applyCell(size_t cell)
{
    const uint32_t t = terrain_.map[cell] & 0x1FFu;
    const int32_t T = kindOfTitleKind(t);
    const std::vector<CityVehicle>& streets = streetLists_[cell];
    const std::vector<CityVehicle>& lines = lineLists_[cell];
    if (T >= 0) {
        if (streets.empty())
            return;
        CityKind kind = city_.kinds[size_t(T)];
        kind.cells = 1;
        kind.firstVehicle = uint32_t(city_.vehicles.size());
        const CityKind& title = city_.kinds[size_t(T)];
        for (uint32_t v = 0; v < title.vehicleCount; ++v) {
            const size_t index = size_t(title.firstVehicle) + v;
            if (index >= kind.firstVehicle)
                break;
            const CityVehicle vehicle = city_.vehicles[index];
            city_.vehicles.push_back(vehicle);
        }
        appendVehicles(city_, streets);
        kind.vehicleCount = uint32_t(city_.vehicles.size()) - kind.firstVehicle;
        finishKind(kind, cell, 0);
        return;
    }
    if (streets.empty() && lines.empty())
        return;
    const size_t column = cell % terrain_.grid_width, row = cell / terrain_.grid_width;
    const float cx = (float(int64_t(column) + terrain_.origin_x) + 0.5f) * terrain_.cell;
    const float cz = (float(int64_t(row) + terrain_.origin_z) + 0.5f) * terrain_.cell;
    CityKind kind;
    kind.cells = 1;
    kind.noRaster = 1;
    kind.planMade = 1;
    kind.firstBuilding = uint32_t(city_.buildings.size());
    float low = 0, high = 0;
    groundSpan(terrain_, ground_, cx, cz, low, high);
    kind.base = -low;
    kind.firstVehicle = uint32_t(city_.vehicles.size());
    appendVehicles(city_, streets);
    appendVehicles(city_, lines);
    kind.vehicleCount = uint32_t(city_.vehicles.size()) - kind.firstVehicle;
    city_.cityKindExtents(kind, 0);
    kind.top = std::max(kind.top, high - low + 40);
    city_.cellKind[cell] = int32_t(city_.kinds.size());
    city_.kinds.push_back(kind);
}

} // namespace

void CityBuild::cityApplyPlan(const TerrainSet& terrain, TerrainGround& ground, const CityPlan& plan, CitySet& city)
{
    PlanApply(terrain, ground, plan, city).run();
}

void DesignerSteps::design(CityDesigner& designer, CityPlan& plan)
{
    designer.threads = threads;
    buildCityMeshes(designer, plan);
}

void DesignerSteps::apply(const TerrainSet& terrain, TerrainGround& ground, const CityPlan& plan, CitySet& city)
{
    CityBuild::cityApplyPlan(terrain, ground, plan, city);
}

} // namespace qv
