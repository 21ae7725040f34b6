// A stage folder's city built as one step of its ground build: read, made ready on the
// ground, designed or read from its bake, applied, built into structures and chunked.

#include "world/stage_build/city_build.h"
#include "world/stage_build/city_ground_step.h"

#include "world/city/plan/city_set.h"
#include "world/city/plan/ground_under_city.h"
#include "world/city/plan/urban_edge.h"
#include "world/city/structures/city_struct_result.h"
#include "world/city/structures/struct_chunks.h"
#include "world/ground/terrain_build_steps.h"
#include "world/terrain/ground_meadow.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

namespace qv {

namespace {

constexpr float kChunkSize = 4096;

bool cancelled(const std::atomic<bool>* cancel, CityDesignSteps& steps, uint32_t check)
{
    steps.checkpoint(check);
    return cancel != nullptr && cancel->load();
}

} // namespace

void buildCity(const std::string& folder, const TerrainSet& terrain, TerrainGround& ground, ForestBorder& landUse,
               bool buildAll, CityPlan* plan, std::unique_ptr<CitySet>& city, GroundMeadow& meadow,
               CityDesignResult& design, CityStructResult& structures, std::string& error, bool useBake,
               float trafficDensity, const std::atomic<bool>* cancel, CityDesignSteps& steps)
{
    auto made = std::make_unique<CitySet>();
    made->trafficDensity = trafficDensity;
    std::string reason;
    if (!made->readCityTxt(folder, terrain.grid_width, terrain.grid_height, uint32_t(terrain.kinds.size()), &reason,
                           terrain.units, terrain.cell)) {
        error = reason;
        return;
    }
    made->markCoveredGeometry(ground);
    if (buildAll) {
        uint32_t facesDropped = 0, nodesLevelled = 0;
        flattenReplacedKinds(terrain, ground, *made, facesDropped, nodesLevelled);
        made->plantCityTrees(ground);
        if (cancelled(cancel, steps, 1))
            return;
        layMeadows(terrain, ground, landUse, meadow);
        if (cancelled(cancel, steps, 2))
            return;
        buildUrbanEdge(terrain, ground, landUse, *made, meadow);
        blendMeadows(terrain, ground, landUse, meadow);
        if (cancelled(cancel, steps, 3))
            return;
        CityBuild::cityDesign(terrain, ground, meadow, *made, design, plan, folder, useBake, cancel, steps);
        if (cancelled(cancel, steps, 4))
            return;
        // Kept in the design's statistics, which the ground bake carries whole.
        for (CityDesignStats* stats : {&design.stats, plan != nullptr ? &plan->stats : nullptr})
            if (stats != nullptr) {
                stats->setPieceFacesDropped = facesDropped;
                stats->setPieceNodesLevelled = nodesLevelled;
            }
        CityBuild::cityStructures(terrain, ground, *made, design, structures);
        chunkStructMesh(structures.mesh, kChunkSize, structures.chunks);
        made->built = true;
    } else if (hasMeadowSites(landUse)) {
        // A city read but not built leaves its ground open, as a ground without one.
        layMeadowsWithoutCity(terrain, ground, landUse, meadow);
    }
    city = std::move(made);
}

void CityGroundStep::run(GroundBuild& build, const std::string& folder, const std::atomic<bool>* cancel) const
{
    if (!build.set || !build.ground)
        return;
    DesignerSteps steps;
    steps.threads = threads;
    buildCity(folder, *build.set, *build.ground, build.border, buildAll, nullptr, build.city, build.meadow,
              build.design, build.structures, build.cityNote, useBake, trafficDensity, cancel, steps);
}

GroundBuild buildGroundWithCity(const GroundLoadParams& params, const std::atomic<bool>* cancel,
                                GroundLoadAnswer& answer)
{
    answerGroundLoad(answer, false);
    CityGroundStep city;
    city.buildAll = params.city;
    city.trafficDensity = params.traffic;
    city.useBake = params.city2;
    GroundBuild build;
    terrainBuildSteps(build, params.build, cancel, nullptr, params.step, &city);
    build.bakeNote = "built, no bake kept";
    return build;
}

} // namespace qv
