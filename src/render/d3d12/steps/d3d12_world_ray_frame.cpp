// The world's and the forest's ray-tracing inputs handed to the model pass as it prepares
// its frame: the world's four structures once their worker has made them (or, walked in
// software, its tree of the buildings), the ground traced by its maps, and the forest's top
// level (or, walked in software, the tree of its trees) while its rays are on.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/model/d3d12_model_door.h"
#include "render/d3d12/rays/d3d12_rays_door.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>

namespace qv {

RayWishInputs D3D12Renderer::Impl::rayWishInputs(bool hasModels) const
{
    const RendererOptions& o = planes.options();
    RayWishInputs in;
    in.shadows = o.rtShadows;
    in.occlusion = o.rtAo;
    in.reflections = o.rtReflections;
    in.indirect = o.rtGi;
    in.pathTracing = o.pathTracing;
    in.sea = o.rtSea ? "on" : "off";
    in.world = o.rtWorld ? "on" : "off";
    in.occlusionWorld = !o.rtAoWorld ? "off" : !o.rtAoWorldNotGround ? "ground" : "on";
    in.occlusionForest = o.rtAoForest ? "on" : "off";
    in.micromaps = o.rtMicromaps ? "on" : "off";
    in.micromapLevel = std::to_string(o.rtMicromapLevel);
    in.seaReach = std::to_string(o.rtSeaReach);
    in.seaParts = o.rtSeaParts == SeaParts::ground      ? "ground"
                  : o.rtSeaParts == SeaParts::buildings ? "buildings"
                                                        : "all";
    in.deviceRays = gpu.features().raytracingTier >= 10;
    in.tier = gpu.features().raytracingTier;
    in.softwareRays = gpu.features().raytracingTier < 11;
    in.dxil = programSet.dxil();
    in.groundRendererDraws = advancedWorld;
    in.hasModels = hasModels;
    // The occlusion's reach as the model pass last wrote it (world units): how far about the
    // models the forest by ray takes the trees the occlusion's rays may meet.
    in.occlusionReach = models ? models->state().frameBlock.mfAo[0] : 0.0f;
    const TerrainStage* stage = resolve.terrain.get();
    in.metresPerUnit = stage && stage->set ? stage->set->units : 0.0f;
    return in;
}

void D3D12Renderer::Impl::prepareWorldRays(D3D12ModelFrame& frame)
{
    const RayWishInputs in = rayWishInputs(frame.placedModels && !frame.placedModels->empty());
    prepareWorldRays(frame, rayWishes(in), rayTracingReady(in));
}

void D3D12Renderer::Impl::prepareWorldRays(D3D12ModelFrame& frame, const RayWishes& wishes, bool ready)
{
    worldRays.list = {};
    bool listed = false;
    const TerrainStage& stage = *resolve.terrain;
    const bool groundUp = terrain.onDevice() && stage.ground && stage.ground->built && stage.set;
    // Walked in software the worker makes the tree of the world's buildings, not structures.
    if (groundUp && (ready ? wishes.worldMeshes : wishes.worldWalked)) {
        WorldMeshStart start;
        start.uploads = terrain.uploads();
        start.uploadable = terrain.onDevice();
        start.groundStride = uint32_t(std::clamp(planes.options().rtGroundStride, 1, 64));
        start.grid = stage.set.get();
        start.ground = stage.ground.get();
        start.structures = &stage.structures;
        start.city = stage.cityDrawable() ? stage.city.get() : nullptr;
        start.cityMesh = start.city && stage.cityStructures.built ? &stage.cityStructures.mesh : nullptr;
        start.softwareTree = !ready;
        if (startWorldMeshWorkers(terrain.worldRt(), gpu, start))
            ++worldRays.starts;
        if (worldRays.serial != frameFlow.hooked()) {
            worldRays.serial = frameFlow.hooked();
            terrain.worldRt().takeWorldParts(gpu, frameFlow.hooked());
        }
        for (size_t i = 0; i < kWorldRtParts; ++i) {
            const D3D12Texture& structure = terrain.worldRt().structures()[i];
            worldRays.list[i] = structure.resource ? &structure : nullptr;
        }
        listed = true;
    }
    worldRays.listed = listed;
    worldSettle.raysReady = worldSettle.raysReady || listed;
    WorldRayHandOver& world = frame.world;
    world = {};
    world.listed = listed;
    world.buildingGrid = listed ? &terrain.worldRt().structureGrid() : nullptr;
    world.worldTree = listed ? terrain.worldRt().softTree() : nullptr;
    world.worldTriangles = listed ? terrain.worldRt().softTriangles() : 0;
    if (world.worldTree)
        for (size_t i = 1; i < kWorldRtParts; ++i)
            world.worldMeshes += terrain.worldRt().triangles()[i] > 0 ? 1 : 0;

    // The ground traced through its colour and height maps: beside the world's structures,
    // or alone where the rays are walked in software and none are made.
    D3D12Texture& colour = terrain.slots()[size_t(GroundSlot::Colour)];
    D3D12Texture& height = terrain.slots()[size_t(GroundSlot::Height)];
    worldRays.groundTraced = (listed || !ready) && wishes.groundRays && groundUp && colour.resource && height.resource;
    if (worldRays.groundTraced) {
        const TerrainSet& grid = *stage.set;
        const TerrainGround& ground = *stage.ground;
        world.groundTraced = true;
        world.groundColour = &colour;
        world.groundHeight = &height;
        D3D12Texture& cover = terrain.slots()[size_t(GroundSlot::Cover)];
        world.groundCover = cover.resource ? &cover : nullptr;
        world.groundOrigin = {float(grid.origin_x) * grid.cell, float(grid.origin_z) * grid.cell};
        world.groundCell = grid.cell;
        world.heightNodes = float(ground.heightsPerCell);
        world.colourScale = float(ground.texelsPerCell);
        world.heightOffset = ground.heightBase;
        world.heightScale = ground.heightStep * 65535.0f;
    }

    // The leaves' micromaps are wanted only where the model programs were made to read them.
    const bool micromapPrograms = models && models->programs().micromapsMade();
    terrain.forestRt().wishMicromaps(micromapPrograms && wishes.micromaps, uint32_t(wishes.micromapLevel),
                                     models ? models->programs().micromapReason() : std::string());

    // The forest by ray's cells within the near radius; what the occlusion rays take.
    terrain.forestByRay().setNearRadius(std::max(wishes.nearRadius, 0.0f));
    world.occlusionTakesGround = wishes.occlusionWorld;
    world.occlusionTakesBuildings = wishes.occlusionBeyondGround;
    world.occlusionTakesForest = wishes.forestOcclusion && terrain.forestByRay().cells().near > 0;

    // The forest's rays from the view's ground frame, the models' spheres asking the next
    // ground frame's forest by ray for the trees about them (the ground renderer makes the
    // forest's top level once a frame serial; walked in software, the walk takes the trees
    // as they come back), switched off while no tree can stand in a model's way; then handed
    // on as the forest's top level or, walked in software, the tree of its trees.
    frame.forestLevel = nullptr;
    worldRays.forestTraced = false;
    if (listed && wishes.forestRays) {
        GroundFrame ground;
        makeGroundFrame(ground);
        static const std::vector<std::array<float, 4>> noSpheres;
        const std::vector<std::array<float, 4>>& spheres = models ? models->rays().topLevels.modelSpheres() : noSpheres;
        ground.spheres = spheres.data();
        ground.sphereCount = uint32_t(spheres.size());
        ground.forestRays.sun = {float(frame.sunDirection[0]), float(frame.sunDirection[1]),
                                 float(frame.sunDirection[2])};
        ground.forestRays.reach = wishes.shadowReach;
        ground.forestRays.blockMinimum = programs.largestConstants()[1];
        ground.forestRays.walked = !ready;
        // The walk cuts the leaves out as the forest's sampler reads their atlas on this device.
        ground.forestRays.leafAnisotropy = maker.filtersAnisotropically() ? float(D3D12Terrain::samplerAnisotropy)
                                                                          : 1.0f;
        worldRays.forestOn = terrain.forestRayFrame(gpu, drawState, ground, frame.eye);
        worldRays.forestReason = terrain.forestRayReason();
        if (worldRays.forestOn && terrain.forestByRay().noTreeCanStand()) {
            worldRays.forestOn = false;
            worldRays.forestReason = "no tree can stand in a model's way";
        }
        D3D12ForestObjects* forest = terrain.forest();
        worldRays.forestTraced = worldRays.forestOn && forest;
        if (worldRays.forestTraced && !ready) {
            world.forestTree = terrain.softForest().tree();
            world.forestTrees = terrain.softForest().trees();
            world.forestCells = terrain.forestByRay().rayCells();
        } else if (worldRays.forestTraced) {
            frame.forestLevel = &terrain.forestRt().topLevel();
            world.forestTraced = true;
            world.forestVertices = &forest->mesh;
            world.forestIndices = &forest->indices[0];
            world.leafTexture = &forest->leaf;
            world.barkTexture = &forest->bark;
            world.forestModelVertices = forest->info[4];
            world.forestFirstVertex = forest->info[0];
            world.forestFirstIndex = forest->info[8];
            world.forestSlots = terrain.forestRt().instanceSlots();
        }
    } else if (listed && !wishes.forestRays) {
        worldRays.forestOn = false;
    }
    terrain.noteForestTraced(worldRays.forestTraced);

    // The frame's scene for its top level: the renderer's own when the models are traced
    // and none was given, its placements filled by the pass from the placed models.
    if (!frame.rtScene && wishes.modelRays) {
        frame.ownScene = std::make_shared<RtSceneFrame>();
        frame.rtScene = frame.ownScene.get();
        frame.rtScene->ofPlacedModels = true;
    }
    if (RtSceneFrame* scene = frame.rtScene) {
        const RendererOptions& o = planes.options();
        scene->levels.world = worldRays.list;
        scene->levels.origin = frame.eye;
        scene->rayTracingAsked = frame.rays.any();
        scene->alphaTest = o.rtAlpha;
        scene->lampsOff = o.lampsOff;
        scene->listsEmitters = frame.emittersWanted;
        handOverTables(world, scene->tables);
    }
}

} // namespace qv
