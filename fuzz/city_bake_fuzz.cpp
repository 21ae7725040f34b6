// City design files: the whole reader from the stage folder, and the plan's fields alone, so
// that the payload is reached whatever key the input carries; a plan whose parts agree is
// then applied to a small city and its design lines and slip roads are built, as the city build
// takes them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "input_file.h"
#include "world/bake/bake_buffer.h"
#include "world/bake/city_bake.h"
#include "world/city/plan/city_plan.h"
#include "world/city/plan/city_set.h"
#include "world/city/structures/motorway.h"
#include "world/city/structures/slip_roads.h"
#include "world/city/structures/struct_mesh.h"
#include "world/city/structures/trench_buffer.h"
#include "world/stage_build/city_build.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

namespace {

// A 3 x 3 terrain of 64-unit cells at one metre a unit, title kind 1 in the middle, flat ground.
void applyToSmallCity(const qv::CityPlan& plan)
{
    qv::TerrainSet terrain;
    terrain.grid_width = terrain.grid_height = 3;
    terrain.cell = 64;
    terrain.units = 1;
    terrain.map = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    terrain.kinds.resize(1);
    qv::TerrainGround ground;
    ground.heightsPerCell = 1;
    ground.heightsAcross = ground.heightsDown = 4;
    ground.heights.assign(16, 100);
    ground.placements = {{1, 0, 2, 0}, {-5, 1, 3, 0}};
    ground.placementRanges = {{0, 2}};
    ground.placementKinds = {{0, 2, 0, 0}};
    qv::CitySet city;
    city.units = 1;
    city.cell = 64;
    city.ground_res = plan.groundRes;
    city.kinds.resize(1);
    city.kinds[0].kindNumber = 1;
    city.kindMap = {-1, 0};
    qv::CityBuild::cityApplyPlan(terrain, ground, plan, city);

    qv::StructMesh mesh;
    qv::CityMotorwayStats stats;
    const auto flat = [](float, float) { return 0.0f; };
    qv::buildMotorway(
        plan.designLines, 1, flat, [](float, float) { return false; }, plan.slipRoads, mesh, stats);
    qv::buildSlipRoads(plan.slipRoads, 1, qv::RoadSection{}, flat, mesh, stats);
    qv::TrenchBuffer trench;
    qv::buildTrenchBuffer(plan.designLines, 1, trench);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("city_design.bin", data, size);
    const std::string key = "revision 4\n";
    qv::CityPlan plan;
    std::string status;
    if (qv::readCityDesignBake(std::filesystem::path(path).parent_path(), key, plan, &status))
        applyToSmallCity(plan);

    qv::BakeBuffer fields(std::span<const uint8_t>(data, size));
    qv::CityPlan direct;
    qv::readCityDesignBakeFields(fields, direct);
    if (fields.good() && qv::cityPlanDamage(direct).empty() && direct.groundRes <= 64)
        applyToSmallCity(direct);
    return 0;
}
