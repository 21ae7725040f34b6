// The city build's structure step: the design's motorway turned into geometry, with the ground
// and the title's own city reconciled with it, in one pass on the ground-load task.

#include "world/stage_build/city_build.h"

#include "world/city/plan/city_set.h"
#include "world/city/structures/city_struct_result.h"
#include "world/city/structures/ground_edits.h"
#include "world/city/structures/motorway_bins.h"
#include "world/city/structures/slip_roads.h"
#include "world/city/structures/stadium_mesh.h"
#include "world/city/structures/street_bridges.h"
#include "world/city/structures/structure_ground.h"
#include "world/terrain/terrain_set.h"

#include <chrono>

namespace qv {

void CityBuild::cityStructures(const TerrainSet& terrain, TerrainGround& ground, CitySet& city,
                               const CityDesignResult& design, CityStructResult& result)
{
    result = CityStructResult();
    if (!design.designed)
        return;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                          .count()) /
               1e9;
    };
    const float units = terrain.units > 0 ? terrain.units : city.units;
    cityStadiumMesh(design.stadiums, units, result.mesh, result.stadiums);
    const std::vector<DesignLine>& lines = design.designLines;
    if (city.motorwayWidths.empty() && city.suspensions.empty() && lines.empty()) {
        result.seconds = elapsed();
        result.built = !result.mesh.vertices.empty();
        return;
    }

    const RoadSection section = city.motorway;
    result.designedLines = uint32_t(lines.size());
    for (const DesignLine& line : lines)
        result.designedKm += line.length / 1000;
    {
        MotorwayBins bins;
        binMotorway(terrain, lines, units, design.motorwayHalfWidth, bins);
        editGroundUnderMotorway(terrain, ground, city, bins, units, design.motorwayHalfWidth, result);

        buildMotorway(lines, units, groundYAt(terrain, ground), waterTestAt(terrain, ground), design.slipRoads,
                      result.mesh, result.motorway);
        buildTrenchBuffer(lines, units, result.trench);
        result.motorway.roadTriangles = result.mesh.triangleCount();
        buildSlipRoads(design.slipRoads, units, section, groundYAt(terrain, ground), result.mesh, result.motorway);
        result.motorway.slipRoadTriangles = result.mesh.triangleCount() - result.motorway.roadTriangles;
        buildStreetBridges(design.streetBridges, lines, units, section, groundYAt(terrain, ground), design.slipRoads,
                           result.mesh, result.motorway);
        result.motorway.streetBridgeTriangles = result.mesh.triangleCount() - result.motorway.slipRoadTriangles -
                                                result.motorway.roadTriangles;
        result.designedSlipRoads = uint32_t(design.slipRoads.size());
        result.interchanges = design.interchangeCount;
        result.designedStreetBridges = uint32_t(design.streetBridges.size());
        takeUpDeckVehicles(terrain, city, bins, units, result);
    }
    citySuspensions(terrain, ground, city, groundYAt(terrain, ground), lines, result);
    result.seconds = elapsed();
    result.built = true;
}

} // namespace qv
