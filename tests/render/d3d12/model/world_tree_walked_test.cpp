// The world's buildings met by rays walked in software: a stage's city meshed by the
// world's worker into its tree, once, and the sun's and the occlusion's rays of the model
// programs stopped by the building it stands for.
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_prepare.h"
#include "render/d3d12/model/d3d12_world_ray_handover.h"
#include "render/d3d12/rays/d3d12_rt_world_parts.h"
#include "render/d3d12/rays/d3d12_world_rays.h"
#include "render/d3d12/rays/path_lighting_rig.h"
#include "world/city/plan/city_set.h"
#include "world/city/structures/struct_mesh.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace qv {
namespace {

using test::modelProgram;
using test::PathLightingRig;

// Four by four cells of 64 units from the world's corner over flat ground at 0, and a city of
// one kind on cell (1, 1): one building of its style, 16 units square about the cell's centre
// (96, 96), of four storeys of 3 m at a metre a unit: it rises 12 units (to y = -12); and one
// triangle of the city's structures out of the way at x = 200.
struct OneBuildingStage {
    TerrainSet grid;
    TerrainGround ground;
    CitySet city;
    StructMesh structures;

    OneBuildingStage()
    {
        grid.grid_width = grid.grid_height = 4;
        grid.cell = 64;
        ground.built = true;
        ground.heightsPerCell = 1;
        ground.heightsAcross = ground.heightsDown = 5;
        ground.heights.assign(25, 0);
        city.units = 1;
        city.cell = 64;
        CityStyle style;
        style.storeyHeight = 3;
        style.lo0 = style.hi0 = style.lo1 = style.hi1 = 4;
        city.styles = {style};
        CityKind kind;
        kind.buildingCount = 1;
        city.kinds = {kind};
        CityBuilding building;
        building.halfWidth = building.halfDepth = 8;
        city.buildings = {building};
        city.cellKind.assign(16, -1);
        city.cellKind[1 * 4 + 1] = 0;
        structures.vertices.assign(3 * kStructVertexFloats, 0.0f);
        for (size_t v = 0; v < 3; ++v) {
            structures.vertices[v * kStructVertexFloats] = 200.0f + 10.0f * float(v == 1);
            structures.vertices[v * kStructVertexFloats + 2] = 10.0f * float(v == 2);
        }
    }
};

// The worker started for the stage as the frame step starts it, walked in software, and its
// results taken frame by frame until its tree is there (or a few seconds passed).
void makeWorld(D3D12WorldRtParts& parts, D3D12Gpu& gpu, const OneBuildingStage& stage, uint64_t& frame)
{
    WorldMeshStart start;
    start.uploadable = true;
    start.grid = &stage.grid;
    start.ground = &stage.ground;
    start.city = &stage.city;
    start.cityMesh = &stage.structures;
    start.softwareTree = true;
    ASSERT_TRUE(startWorldMeshWorkers(parts, gpu, start));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!parts.softTree() && std::chrono::steady_clock::now() < until) {
        parts.takeWorldParts(gpu, ++frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(parts.softTree(), nullptr) << parts.status();
}

TEST(WorldTreeWalkedTest, TheWorkerMakesTheCitysTreeOnceAndKeepsIt)
{
    PathLightingRig rig;
    ASSERT_TRUE(rig.opened) << rig.failure;
    OneBuildingStage stage;
    D3D12WorldRtParts parts;
    uint64_t frame = 0;
    makeWorld(parts, rig.rig.gpu, stage, frame);
    if (testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(parts.softTriangles(), 13u) << "the building's box and the structures' triangle";
    EXPECT_EQ(parts.triangles()[2], 12u) << "the city's buildings' part";
    EXPECT_EQ(parts.triangles()[3], 1u) << "the city's structures' part";
    EXPECT_EQ(parts.partsReady(), 0u) << "no structure is made for a device without the tier";
    EXPECT_TRUE(parts.status().empty()) << parts.status();
    const ID3D12Resource* rows = parts.softTree()->resource.Get();

    WorldMeshStart same;
    same.uploadable = true;
    same.grid = &stage.grid;
    same.ground = &stage.ground;
    same.city = &stage.city;
    same.cityMesh = &stage.structures;
    same.softwareTree = true;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(startWorldMeshWorkers(parts, rig.rig.gpu, same)) << "the same world: no new worker";
        parts.takeWorldParts(rig.rig.gpu, ++frame);
    }
    EXPECT_FALSE(parts.working()) << "the worker is gone once its results are taken";
    ASSERT_NE(parts.softTree(), nullptr);
    EXPECT_EQ(parts.softTree()->resource.Get(), rows) << "the same rows, frame after frame";
    parts.shutdown(rig.rig.gpu);
}

// The city's buildings stand where the drawn city has them: a cell's own kind, else the kind
// its title kind maps to, and the plan's suburb houses beyond the grid's.
TEST(WorldTreeWalkedTest, TheCitysTreeHoldsTheTitleKindsCellsAndThePlansHouses)
{
    PathLightingRig rig;
    ASSERT_TRUE(rig.opened) << rig.failure;
    struct Case {
        const char* name;
        bool mapped;     // cell (1, 1) of title kind 5, which the city maps to its kind, in place of its own
        uint32_t houses; // suburb houses of that kind on cells (3, 2), (0, 3), ...
        uint32_t buildingTriangles;
    };
    const Case cases[] = {
        {"the cell's own kind", false, 0, 12},
        {"a title kind the city maps", true, 0, 12},
        {"one suburb house", false, 1, 24},
        {"two suburb houses beside a mapped kind", true, 2, 36},
    };
    for (const Case& c : cases) {
        OneBuildingStage stage;
        if (c.mapped) {
            stage.city.cellKind.clear();
            stage.grid.map.assign(16, 0);
            stage.grid.map[1 * 4 + 1] = 5;
            stage.city.kindMap.assign(8, -1);
            stage.city.kindMap[5] = 0;
        }
        const std::array<std::array<uint32_t, 3>, 2> houses = {{{3, 2, 0}, {0, 3, 0}}};
        stage.city.suburbHouses.assign(houses.begin(), houses.begin() + c.houses);
        D3D12WorldRtParts parts;
        uint64_t frame = 0;
        makeWorld(parts, rig.rig.gpu, stage, frame);
        if (testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(parts.triangles()[2], c.buildingTriangles) << c.name;
        EXPECT_EQ(parts.softTriangles(), c.buildingTriangles + 1) << c.name << ": and the structures' triangle";
        parts.shutdown(rig.rig.gpu);
    }
}

// The sun's light, by the model programs' own sun rays, at each point of the ground as an
// 8 × 8 picture: the points are x = 82 + 4i, z = 62 + 3j (i across, j down), a twentieth of a
// unit above the ground, from the eye.
constexpr const char* kSunAt = R"(
RWStructuredBuffer<float4> uAsked : register(u2);
[numthreads(64, 1, 1)] void csSunAt(uint3 id : SV_DispatchThreadID)
{
    float3 world = float3(82.0 + 4.0 * float(id.x % 8u), -0.05, 62.0 + 3.0 * float(id.x / 8u));
    uAsked[id.x] = float4(rtSunOpen(world - mfRt4.xyz, mfSun.xyz, 0.0, int(mfRt.y)), 0.0, 0.0, 1.0);
}
)";

TEST(WorldTreeWalkedTest, TheSunsRaysAreStoppedByTheCitysBuilding)
{
    PathLightingRig rig;
    ASSERT_TRUE(rig.opened) << rig.failure;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope = rig.scope();
    OneBuildingStage stage;
    D3D12WorldRtParts parts;
    uint64_t serial = 0;
    makeWorld(parts, rig.rig.gpu, stage, serial);
    if (testing::Test::HasFatalFailure())
        return;
    const D3D12Program* probe = modelProgram(rig, "csSunAt", kSunAt);
    ASSERT_NE(probe, nullptr) << rig.failure;

    // The frame's words as the model pass writes them from the world's hand-over, the eye
    // well away from the world's corner; the sun 45 degrees up toward +z, so the building's
    // shadow falls 12 units long on its -z side: x from 88 to 104, z from 76 to 88.
    D3D12ModelFrame frame;
    frame.softwareRays = true;
    frame.eye = {90, -30, 40};
    frame.rays.shadows = true;
    frame.rays.shadowRays = 1;
    WorldRayHandOver world;
    world.worldTree = parts.softTree();
    world.worldTriangles = parts.softTriangles();
    RtSwitches rt;
    rt.topLevelReady = true;
    handOverSwitches(world, rt);
    ModelFrame block = test::lookingDown();
    writeRtConstants(frame, ModelLightingWords{}, {}, rt, block);
    const float s = std::sqrt(0.5f);
    block.mfSun = {0, -s, s, 0};

    const auto picture = [&](D3D12Texture* worldTree) {
        return test::walkedProbe(rig, probe, block, 79, worldTree, 64);
    };
    const std::vector<float> walked = picture(world.worldTree);
    ASSERT_EQ(walked.size(), 256u);
    for (uint32_t j = 0; j < 8; ++j)
        for (uint32_t i = 0; i < 8; ++i) {
            const float x = 82.0f + 4.0f * float(i), z = 62.0f + 3.0f * float(j);
            const bool shadow = x > 88 && x < 104 && z > 76 && z < 88;
            EXPECT_EQ(walked[(j * 8 + i) * 4], shadow ? 0.0f : 1.0f) << "x " << x << " z " << z;
        }

    const std::vector<float> unbound = picture(nullptr);
    ASSERT_EQ(unbound.size(), 256u);
    for (uint32_t p = 0; p < 64; ++p)
        EXPECT_EQ(unbound[p * 4], 1.0f) << "without the world's tree nothing stops the sun, point " << p;
    parts.shutdown(rig.rig.gpu);
}

TEST(WorldTreeWalkedTest, TheOcclusionsRaysMeetTheCitysBuildingWhereTheWorldLetsThemTakeIt)
{
    PathLightingRig rig;
    ASSERT_TRUE(rig.opened) << rig.failure;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope = rig.scope();
    OneBuildingStage stage;
    D3D12WorldRtParts parts;
    uint64_t serial = 0;
    makeWorld(parts, rig.rig.gpu, stage, serial);
    if (testing::Test::HasFatalFailure())
        return;
    const D3D12Program* probe = modelProgram(rig, "csAoAt", test::kOcclusionAtPoints);
    ASSERT_NE(probe, nullptr) << rig.failure;

    const auto occlusion = [&](bool takesBuildings) {
        D3D12ModelFrame frame;
        frame.softwareRays = true;
        frame.eye = {90, -30, 40};
        frame.rays.occlusion = true;
        frame.rays.occlusionRays = 32;
        WorldRayHandOver world;
        world.worldTree = parts.softTree();
        world.occlusionTakesBuildings = takesBuildings;
        RtSwitches rt;
        rt.topLevelReady = true;
        rt.occlusionProgram = true;
        handOverSwitches(world, rt);
        ModelFrame block = test::lookingDown();
        writeRtConstants(frame, ModelLightingWords{}, {}, rt, block);
        block.mfAo = {8, 0, 0, 1}; // a radius of 8 units, occlusion asked
        // Two units before the building's west wall (x = 88), facing it; and in the open.
        block.mfLight[0] = {86, -4, 96, 0};
        block.mfLight[1] = {1, 0, 0, 0};
        block.mfLight[2] = {40, -4, 20, 0};
        block.mfLight[3] = {1, 0, 0, 0};
        return test::walkedProbe(rig, probe, block, 79, parts.softTree(), 2);
    };
    const std::vector<float> taken = occlusion(true);
    ASSERT_EQ(taken.size(), 8u);
    EXPECT_LT(taken[0], 0.6f) << "the wall two units ahead stops most of the rays";
    EXPECT_FLOAT_EQ(taken[4], 1.0f) << "in the open";
    const std::vector<float> groundOnly = occlusion(false);
    ASSERT_EQ(groundOnly.size(), 8u);
    EXPECT_FLOAT_EQ(groundOnly[0], 1.0f) << "debug.rt_ao_world ground: the occlusion takes no building";
    parts.shutdown(rig.rig.gpu);
}

} // namespace
} // namespace qv
