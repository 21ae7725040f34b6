// The world's ray inputs: the placed structures' points moved to their places, the worker's
// copy of the ground and its buildings, the worker started again only when the ground it
// was started for changes, and what the frame step records and hands to the model frame.
#include "d3d12_renderer_rig.h"

#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/ground/d3d12_terrain_probe.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_rays.h"
#include "render/d3d12/rays/d3d12_rt_world_parts.h"
#include "render/d3d12/rays/d3d12_world_rays.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/structure_set.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <chrono>
#include <cstring>

namespace qv::test {
namespace {

StructureDrawVertex at(float x, float y, float z)
{
    StructureDrawVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

StructurePlacement placed(uint32_t model, uint32_t firstRange, double x, double z, float alt, bool standing)
{
    StructurePlacement p;
    p.model = model;
    p.firstRange = firstRange;
    p.x = x;
    p.z = z;
    p.alt = alt;
    p.standing = standing;
    return p;
}

TEST(WorldRayInputsTest, StandingStructuresGiveTheirCoarserLevelMovedToTheirPlace)
{
    StructureSet set;
    set.meshes.resize(2);
    set.meshes[0].levels.resize(1); // one level
    set.meshes[1].levels.resize(2); // two: the rays take the second
    set.ranges = {{0, 0, 0, false, 0, 3}, {1, 0, 0, false, 3, 3}, {1, 0, 1, false, 6, 3}};
    for (int i = 0; i < 9; ++i)
        set.vertices.push_back(at(float(i), float(-i), float(2 * i)));
    set.placements = {placed(0, 0, 100, 200, 5, true), placed(1, 1, 10, 20, 0, true), placed(1, 1, 50, 50, 0, false),
                      placed(7, 0, 1, 1, 0, true)};
    std::vector<float> points{42};
    placedStructurePoints(set, points);
    const std::vector<float> expected{
        100, -5, 200, 101, -6, 202, 102, -7, 204, // model 0's only level, raised by its altitude
        16,  -6, 32,  17,  -7, 34,  18,  -8, 36,  // model 1's coarser level
    };
    EXPECT_EQ(points, expected) << "the standing, valid placements only";
}

TEST(WorldRayInputsTest, TheWorkersCopyHoldsTheGroundAndWhenUploadableItsBuildings)
{
    TerrainSet grid;
    grid.origin_x = 2;
    grid.origin_z = -1;
    grid.cell = 8;
    TerrainGround ground;
    ground.heightsAcross = 3;
    ground.heightsDown = 2;
    ground.heightsPerCell = 1;
    ground.heights = {0, 2, 4, 6, 8, 10};
    ground.heightStep = 0.5f;
    ground.heightBase = 10;
    ground.buildingVertices.assign(36, 0.0f);
    for (int v = 0; v < 3; ++v)
        ground.buildingVertices[size_t(v) * 12] = float(v); // x of each corner
    ground.buildingRanges = {{0, 3}};
    ground.buildingCells = {{40, 24, 1, 0x1000002u}};
    StructureSet structures;

    WorldRtInputs plain = copyWorldMeshSources(grid, ground, false, &structures, 99);
    EXPECT_EQ(plain.groundStride, 64u) << "the stride is held to 1..64";
    EXPECT_TRUE(plain.tiles.buildings.empty()) << "a ground that is not uploadable gives no buildings";
    std::array<WorldRtMesh, kWorldRtParts> meshes = WorldRtWorker::buildMeshes(plain);
    ASSERT_EQ(meshes[0].positions.size(), 12u) << "a stride past the last node samples the first and last";
    EXPECT_EQ(meshes[0].positions[0], 16.0f) << "(column 0 + origin 2) x 8 units";
    EXPECT_EQ(meshes[0].positions[1], -10.0f) << "up-positive heights turned into the title's y";
    EXPECT_EQ(meshes[0].positions[2], -8.0f);
    EXPECT_EQ(meshes[0].positions[3 * 3 + 1], -15.0f) << "the last node: 10 x 0.5 + 10";

    WorldRtInputs full = copyWorldMeshSources(grid, ground, true, &structures, 4);
    ASSERT_EQ(full.tiles.buildings.size(), 1u);
    EXPECT_EQ(full.tiles.buildings[0].partMask, 2u) << "24 bits of the cell's mask";
    meshes = WorldRtWorker::buildMeshes(full);
    ASSERT_EQ(meshes[1].positions.size(), 9u);
    EXPECT_EQ(meshes[1].positions[0], 40.0f) << "the building at its cell's centre";
    EXPECT_EQ(meshes[1].positions[6], 42.0f);
    EXPECT_EQ(meshes[1].positions[2], 24.0f);
}

class D3D12WorldRaysTest : public D3D12RendererRig {};

TEST_F(D3D12WorldRaysTest, TheWorkerStartsAgainOnlyWhenItsGroundChanges)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    TerrainSet grid;
    TerrainGround ground;
    WorldMeshStart start;
    start.grid = &grid;
    start.ground = &ground;
    D3D12WorldRtParts parts;
    EXPECT_TRUE(startWorldMeshWorkers(parts, D3D12HubProbe::gpu(impl), start));
    EXPECT_FALSE(startWorldMeshWorkers(parts, D3D12HubProbe::gpu(impl), start)) << "the same ground";
    start.uploads = 1;
    EXPECT_TRUE(startWorldMeshWorkers(parts, D3D12HubProbe::gpu(impl), start)) << "a new upload";
    EXPECT_EQ(parts.retiredWorkers(), 1u);
    start.groundStride = 8;
    EXPECT_TRUE(startWorldMeshWorkers(parts, D3D12HubProbe::gpu(impl), start)) << "a new stride";
    start.grid = nullptr;
    EXPECT_FALSE(startWorldMeshWorkers(parts, D3D12HubProbe::gpu(impl), start)) << "no ground grid: nothing to mesh";
    parts.shutdown(D3D12HubProbe::gpu(impl));
}

TEST_F(D3D12WorldRaysTest, TheFrameStepStartsTheWorldsMeshesAndHandsTheirStructuresOn)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    stage.set = std::make_unique<TerrainSet>();
    stage.ground = std::make_unique<TerrainGround>();
    stage.ground->built = true;
    stage.ground->heightsAcross = stage.ground->heightsDown = 2;
    stage.ground->heights.assign(4, 0);
    D3D12TerrainProbe::onDevice(D3D12HubProbe::terrain(impl)) = true;

    // This device traces no rays: nothing is asked of the world.
    D3D12ModelFrame frame;
    impl.prepareWorldRays(frame);
    EXPECT_FALSE(D3D12HubProbe::worldRays(impl).listed);
    EXPECT_EQ(D3D12HubProbe::worldRays(impl).starts, 0u);

    RayWishes wishes;
    wishes.worldMeshes = wishes.groundRays = wishes.forestRays = true;
    RtSceneFrame scene;
    const D3D12Texture marker;
    scene.levels.world = {&marker, &marker, &marker, &marker};
    frame.rtScene = &scene;
    D3D12HubProbe::worldRays(impl).serial = D3D12HubProbe::framesHooked(impl); // this serial's parts were taken
    impl.prepareWorldRays(frame, wishes, true);
    EXPECT_TRUE(D3D12HubProbe::worldRays(impl).listed);
    EXPECT_TRUE(D3D12HubProbe::worldSettle(impl).raysReady) << "the settle sees the world's rays ready this frame";
    EXPECT_EQ(D3D12HubProbe::worldRays(impl).starts, 1u);
    EXPECT_TRUE(D3D12HubProbe::terrain(impl).worldRt().working()) << "its meshes are being made";
    for (const D3D12Texture* structure : scene.levels.world)
        EXPECT_EQ(structure, nullptr) << "no structure is built yet";
    EXPECT_FALSE(D3D12HubProbe::worldRays(impl).groundTraced) << "the ground's maps are not made";
    EXPECT_FALSE(D3D12HubProbe::worldRays(impl).forestTraced) << "the forest's levels are not built";
    EXPECT_EQ(frame.forestLevel, nullptr);
    EXPECT_FALSE(D3D12HubProbe::terrain(impl).forestRt().micromapsWanted())
        << "the model programs read no micromaps here";
    std::string reason;
    EXPECT_TRUE(impl.waitingReport(&reason));
    EXPECT_EQ(reason.rfind("the world's ray-traced structures are being made", 0), 0u) << reason;

    ++D3D12HubProbe::framesHooked(impl);
    impl.prepareWorldRays(frame, wishes, true);
    EXPECT_EQ(D3D12HubProbe::worldRays(impl).starts, 1u) << "the same ground";
    EXPECT_EQ(D3D12HubProbe::worldRays(impl).serial, D3D12HubProbe::framesHooked(impl))
        << "a new serial is handed to the structures";
    ++D3D12TerrainProbe::uploads(D3D12HubProbe::terrain(impl));
    impl.prepareWorldRays(frame, wishes, true);
    EXPECT_EQ(D3D12HubProbe::worldRays(impl).starts, 2u) << "the ground uploaded again";

    impl.prepareWorldRays(frame, wishes, false);
    EXPECT_FALSE(D3D12HubProbe::worldRays(impl).listed) << "not ready: no world list";
    D3D12HubProbe::terrain(impl).worldRt().shutdown(D3D12HubProbe::gpu(impl));
}

// Walked in software, the frame step starts the worker over the stage's world once and hands
// the model pass the tree it made of the tiles' buildings, the same tree frame after frame.
TEST_F(D3D12WorldRaysTest, WalkedInSoftwareTheFrameStepHandsOnTheWorkersTreeOfTheBuildings)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    stage.set = std::make_unique<TerrainSet>();
    stage.ground = std::make_unique<TerrainGround>();
    TerrainGround& ground = *stage.ground;
    ground.built = true;
    ground.heightsAcross = ground.heightsDown = 2;
    ground.heights.assign(4, 0);
    ground.buildingVertices.assign(36, 0.0f);
    for (int v = 0; v < 3; ++v)
        ground.buildingVertices[size_t(v) * 12 + size_t(v)] = -1.0f; // a triangle across the axes
    ground.buildingRanges = {{0, 3}};
    ground.buildingCells = {{40, 24, 1, 0}};
    D3D12TerrainProbe::onDevice(D3D12HubProbe::terrain(impl)) = true;

    RayWishes wishes;
    wishes.worldWalked = true;
    D3D12ModelFrame frame;
    frame.rays.shadows = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!frame.world.worldTree && std::chrono::steady_clock::now() < until) {
        ++D3D12HubProbe::framesHooked(impl);
        impl.prepareWorldRays(frame, wishes, false);
    }
    ASSERT_NE(frame.world.worldTree, nullptr) << D3D12HubProbe::terrain(impl).worldRt().status();
    EXPECT_TRUE(D3D12HubProbe::worldRays(impl).listed);
    EXPECT_EQ(D3D12HubProbe::worldRays(impl).starts, 1u);
    EXPECT_EQ(frame.world.worldTriangles, 1u) << "the one building's triangle";
    EXPECT_FALSE(frame.world.forestTraced) << "the forest's top level needs the device's rays";
    const ID3D12Resource* rows = frame.world.worldTree->resource.Get();
    for (int i = 0; i < 3; ++i) {
        ++D3D12HubProbe::framesHooked(impl);
        impl.prepareWorldRays(frame, wishes, false);
        ASSERT_NE(frame.world.worldTree, nullptr);
        EXPECT_EQ(frame.world.worldTree->resource.Get(), rows) << "made once, not each frame";
    }
    EXPECT_EQ(D3D12HubProbe::worldRays(impl).starts, 1u);
    EXPECT_FALSE(D3D12HubProbe::terrain(impl).worldRt().working());
    D3D12HubProbe::terrain(impl).worldRt().shutdown(D3D12HubProbe::gpu(impl));
}

TEST_F(D3D12WorldRaysTest, TheFrameOwnsAScenePlacedFromItsModelsWhenTheModelsAreTraced)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    stage.set = std::make_unique<TerrainSet>();
    stage.set->origin_x = 3;
    stage.set->origin_z = -2;
    stage.set->cell = 16;
    stage.ground = std::make_unique<TerrainGround>();
    stage.ground->built = true;
    stage.ground->heightsAcross = stage.ground->heightsDown = 2;
    stage.ground->heights.assign(4, 0);
    stage.ground->heightsPerCell = 4;
    stage.ground->texelsPerCell = 8;
    stage.ground->heightBase = -10;
    stage.ground->heightStep = 0.5f;
    D3D12TerrainProbe::onDevice(D3D12HubProbe::terrain(impl)) = true;
    // Stand-ins for the ground's two maps: only their presence is read here.
    std::string error;
    for (GroundSlot slot : {GroundSlot::Colour, GroundSlot::Height})
        ASSERT_TRUE(D3D12HubProbe::gpu(impl).createGpuBuffer(D3D12HubProbe::terrain(impl).slots()[size_t(slot)], 256, 0,
                                                             false, &error))
            << error;

    D3D12ModelFrame frame;
    frame.eye = {10, -5, 20};
    frame.rays.shadows = true;
    RayWishes wishes;
    wishes.worldMeshes = wishes.groundRays = wishes.forestRays = true;
    wishes.occlusionWorld = true;
    wishes.forestOcclusion = true;
    wishes.nearRadius = 2000;
    wishes.shadowReach = 8000;
    impl.prepareWorldRays(frame, wishes, true);
    EXPECT_EQ(frame.rtScene, nullptr) << "no model traced: no scene of its own";
    EXPECT_FLOAT_EQ(D3D12HubProbe::terrain(impl).forestByRay().nearRadius(), 2000.0f);
    EXPECT_EQ(frame.world.buildingGrid, &D3D12HubProbe::terrain(impl).worldRt().structureGrid())
        << "for the near-building test";
    EXPECT_TRUE(frame.world.occlusionTakesGround);
    EXPECT_FALSE(frame.world.occlusionTakesBuildings);
    EXPECT_FALSE(frame.world.occlusionTakesForest) << "no forest by ray took a near cell";
    ASSERT_TRUE(frame.world.groundTraced);
    EXPECT_EQ(frame.world.groundOrigin, (std::array<float, 2>{48, -32})) << "the origin cell times the cell";
    EXPECT_EQ(frame.world.groundCell, 16.0f);
    EXPECT_EQ(frame.world.heightNodes, 4.0f);
    EXPECT_EQ(frame.world.colourScale, 8.0f);
    EXPECT_EQ(frame.world.heightOffset, -10.0f);
    EXPECT_EQ(frame.world.heightScale, 0.5f * 65535.0f);
    // The forest's ray frame: this ground renderer draws no forest.
    EXPECT_FALSE(D3D12HubProbe::worldRays(impl).forestOn);
    EXPECT_EQ(D3D12HubProbe::worldRays(impl).forestReason, "the forest is not drawn");
    EXPECT_FALSE(frame.world.forestTraced);

    wishes.modelRays = true;
    wishes.nearRadius = -1;
    D3D12ModelFrame traced;
    traced.eye = frame.eye;
    traced.rays.shadows = true;
    impl.prepareWorldRays(traced, wishes, true);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).forestByRay().nearRadius(), 0.0f) << "a radius below 0 is none";
    ASSERT_NE(traced.rtScene, nullptr);
    EXPECT_EQ(traced.rtScene, traced.ownScene.get());
    const RtSceneFrame& scene = *traced.rtScene;
    EXPECT_TRUE(scene.ofPlacedModels) << "the pass fills it from the placed models";
    EXPECT_TRUE(scene.rayTracingAsked);
    EXPECT_EQ(scene.levels.origin, traced.eye);
    EXPECT_EQ(scene.levels.world, D3D12HubProbe::worldRays(impl).list);
    EXPECT_TRUE(scene.tables.groundLookup);
    EXPECT_EQ(scene.tables.groundColour, &D3D12HubProbe::terrain(impl).slots()[size_t(GroundSlot::Colour)]);
    EXPECT_TRUE(scene.tables.worldListed);
    EXPECT_FALSE(scene.tables.forestReady);

    // A copy of the frame keeps the scene it points at.
    const D3D12ModelFrame kept = traced;
    traced = D3D12ModelFrame();
    EXPECT_TRUE(kept.rtScene->ofPlacedModels);
    D3D12HubProbe::terrain(impl).worldRt().shutdown(D3D12HubProbe::gpu(impl));
}

} // namespace
} // namespace qv::test
