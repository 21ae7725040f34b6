#include "world/stage_build/city_build.h"

#include "world/bake/city_bake.h"
#include "world/bake/city_bake_key.h"
#include "world/city/design/city_designer.h"
#include "world/city/plan/city_design_params.h"
#include "world/city/plan/city_ground_queries.h"
#include "world/city/plan/city_set.h"
#include "world/terrain/ground_meadow.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qv {

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint64_t groundDigestOf(const TerrainGround& ground)
{
    CityGroundShape shape;
    shape.heightOffset = ground.heightBase;
    shape.heightScale = ground.heightStep;
    shape.nodesPerCell = ground.heightsPerCell;
    shape.nodeColumns = ground.heightsAcross;
    shape.nodeRows = ground.heightsDown;
    shape.coverPerCell = ground.texelsPerCell;
    shape.coverColumns = ground.texelsAcross;
    shape.coverRows = ground.texelsDown;
    return cityGroundDigest(shape, ground.heights, ground.cover);
}

uint64_t edgeDigestOf(const GroundMeadow& meadow)
{
    // The edge texels as the two-byte words they are.
    std::vector<uint16_t> texels(meadow.urban.size() / 2);
    if (!texels.empty())
        std::memcpy(texels.data(), meadow.urban.data(), texels.size() * 2);
    return cityEdgeDigest(meadow.originX, meadow.originZ, meadow.zoneTexelsPerUnit, meadow.zoneAcross, meadow.zoneDown,
                          texels);
}

// Why the city cannot be designed on these measures, or empty. Every position of the design
// is divided by the metres a unit and the terrain's cell, and the rasters are sized by the
// city's ground_res.
std::string measuresRefused(const TerrainSet& terrain, const CitySet& city, float units)
{
    if (!(units > 0) || !std::isfinite(units))
        return "the city is not designed: neither the terrain nor city.txt says how many metres a map unit is";
    if (!(terrain.cell > 0) || !std::isfinite(terrain.cell))
        return "the city is not designed: the terrain states no cell size";
    if (city.ground_res < 1 || city.ground_res > kMostGroundRes)
        return "the city is not designed: its ground_res (" + std::to_string(city.ground_res) + ") is outside 1 to " +
               std::to_string(kMostGroundRes);
    return {};
}

// The plan's slip roads as the structures build them: a trumpet's ramp runs beside the line
// it crosses at its start and joins its link line at its end.
std::vector<CitySlipRoad> slipRoadsOf(const CityPlan& plan)
{
    std::vector<CitySlipRoad> roads;
    roads.reserve(plan.trumpetRamps.size() + plan.slipRoads.size());
    for (const InterchangeRamp& ramp : plan.trumpetRamps) {
        if (ramp.crossedLine < 0)
            continue;
        CitySlipRoad road;
        road.points = ramp.points;
        road.lineA = uint32_t(ramp.crossedLine);
        road.sideA = ramp.crossedSides[0];
        road.pathSideA = ramp.crossedSides[1];
        road.sA0 = ramp.crossedFrom;
        road.sA1 = ramp.crossedTo;
        road.width = ramp.width;
        road.lineB = ramp.linkLine;
        road.sideB = ramp.linkSides[0];
        road.pathSideB = ramp.linkSides[1];
        road.sB0 = ramp.linkFrom;
        road.sB1 = ramp.linkTo;
        roads.push_back(std::move(road));
    }
    roads.insert(roads.end(), plan.slipRoads.begin(), plan.slipRoads.end());
    return roads;
}

} // namespace

void CityBuild::cityDesign(const TerrainSet& terrain, TerrainGround& ground, const GroundMeadow& meadow, CitySet& city,
                           CityDesignResult& result, CityPlan* planOut, const std::string& folder, bool useBake,
                           const std::atomic<bool>* cancel, CityDesignSteps& steps)
{
    CityDesignParams params;
    params.groundRes = city.ground_res;
    const float units = terrain.units > 0 ? terrain.units : city.units;
    result.error = measuresRefused(terrain, city, units);
    if (!result.error.empty())
        return;
    params.cellsPerTerrainCell = planCellsPerTerrainCell(params, units, terrain.cell);

    CityPlan plan;
    CityDesigner designer(&terrain, &city, &params);
    designer.cancel = cancel;
    designer.units = units;
    if (meadow.hasEdgeField()) {
        designer.edgeFirst = edgeFieldQuery(meadow, units, 0);
        designer.edgeSecond = edgeFieldQuery(meadow, units, 1);
    }
    designer.groundHeight = groundHeightQuery(terrain, ground, units);
    designer.isWater = waterQuery(terrain, ground, units);

    result.key = cityDesignBakeKeyText(folder, groundDigestOf(ground), edgeDigestOf(meadow),
                                       citySectionsDigest(city.motorway, city.expressway));
    const auto readStart = std::chrono::steady_clock::now();
    result.baked = useBake && readCityDesignBake(folder, result.key, plan, &result.bakeStatus);
    result.readSeconds = secondsSince(readStart);
    if (!useBake)
        result.bakeStatus = "not asked";

    if (!result.baked) {
        steps.design(designer, plan);
        if (!designer.error.empty()) {
            result.error = "the city's design failed, so nothing of it is applied: " + designer.error;
            return;
        }
    }
    if (cancel != nullptr && cancel->load())
        return;
    // A plan's ground slices are rasters of its own side; the city's differ, so the apply would
    // add nothing of it.
    if (plan.groundRes != city.ground_res) {
        result.error = "the plan's ground rasters are " + std::to_string(plan.groundRes) + " texels a side and " +
                       "the city's " + std::to_string(city.ground_res) + ", so the plan is not applied";
        return;
    }

    const auto applyStart = std::chrono::steady_clock::now();
    steps.apply(terrain, ground, plan, city);
    buildCityRoadNet(plan, units, result.roadNet, 256.0f);
    result.stats = plan.stats;
    result.designLines = plan.designLines;
    result.trumpetRamps = plan.trumpetRamps;
    result.slipRoads = slipRoadsOf(plan);
    result.streetBridges = plan.streetBridges;
    result.interchangeCount = plan.interchangeCount;
    result.motorwayHalfWidth = plan.motorwayHalfWidth;
    result.stadiums = plan.stadiums;
    result.cityCellCount = uint32_t(plan.cityCells.size());
    result.sliceCount = int32_t(int64_t(city.kinds.size()) - int64_t(city.fileKindCount));
    result.applySeconds = secondsSince(applyStart);
    result.designed = true;
    if (planOut != nullptr)
        *planOut = std::move(plan);
}

std::string cityDesignHeadline(const CityDesignResult& result)
{
    char timing[160];
    char counts[96];
    std::snprintf(counts, sizeof counts, "%u cells, %u ground slices; ", result.cityCellCount,
                  uint32_t(result.sliceCount));
    if (result.baked) {
        std::snprintf(timing, sizeof timing, "read in %.2f s + %.2f s applied; ", result.readSeconds,
                      result.applySeconds);
        return std::string("designed (world/city/design): baked (city_design.bin, world/bake/city_bake.h), ") + timing +
               counts;
    }
    std::snprintf(timing, sizeof timing, "at load, %.1f s + %.2f s applied (", result.stats.designSeconds,
                  result.applySeconds);
    return std::string("designed (world/city/design): ") + timing + result.bakeStatus + "); " + counts;
}

} // namespace qv
