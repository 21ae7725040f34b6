// The forest by ray's arena: the kernel's changed constants and its groups, the count
// readback ring two runs late through the Vulkan executor (with a stand-in kernel that
// counts what it is given), the refusals' words and the near forest's report.
#include "render/d3d12/rays/d3d12_forest_by_ray.h"

#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/shaders/shader_compiler_identity.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::test {
namespace {

// Thread 0 counts the trees a cell and the threads into bucket 0 and its refusal word, and
// copies the first cell into the arena.
constexpr const char* kCounting = "cbuffer TerrainPass : register(b5) { float4 tPass; float4 tPass2; float4 tPass3; "
                                  "float4 tPass4; };\n"
                                  "StructuredBuffer<float4> tFInst : register(t21);\n"
                                  "RWStructuredBuffer<float4> uTrees : register(u0);\n"
                                  "RWStructuredBuffer<uint> uCount : register(u1);\n"
                                  "[numthreads(64, 1, 1)] void cs(uint3 id : SV_DispatchThreadID) {\n"
                                  "  if (id.x != 0) return;\n"
                                  "  InterlockedAdd(uCount[0], uint(tPass.y));\n"
                                  "  InterlockedAdd(uCount[8], uint(tPass.w));\n"
                                  "  uTrees[0] = tFInst[0];\n"
                                  "}\n";

class D3D12ForestByRayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(pipelines.createRootSignature(&error)) << error;
        std::vector<uint8_t> code;
        ASSERT_TRUE(compileShaderText(kCounting, "cs", "cs_5_0", 0, code, error)) << error;
        run.program = programs.addProgram(std::move(code), &error);
        ASSERT_NE(run.program, nullptr) << error;
        grid.grid_width = grid.grid_height = 64;
        grid.cell = 10;
        grid.kinds.resize(1);
        grid.kinds[0].maxY = 2;
        grid.map.assign(64 * 64, 1);
        // Placements enough for every cell's trees, none of them thinned by a forest map.
        forest.placements.assign(5000, {0, 0, 0, 0.5f});
        forest.placementRanges = {{0, 5000}};
        forest.placementKinds = {{0, 5000, 0, 0}};
        run.world.grid = &grid;
        run.world.forest = &forest;
        run.world.forestReady = true;
        run.world.forestTop = 2;
        run.world.canopyHeight = 10;
        run.world.treeAllowance = 5;
        run.world.sun = {0, 1, 0};
        run.spheres = {{20, -4, 20, 2}};
        run.ground.tCam = {300, -1, 300, 0};
        run.ground.tFoliage = {1, 2, 3, 4};
        run.ground.tForest = {5, 6, 7, 8};
        run.treesPerCell = 100;
        arena.setNearRadius(5); // the four cells about the sphere
    }
    std::vector<uint8_t> read(D3D12Texture& buffer, uint64_t bytes)
    {
        std::vector<uint8_t> out;
        std::string failure;
        EXPECT_TRUE(readBuffer(rig.gpu, buffer, 0, bytes, out, failure)) << failure;
        return out;
    }

    D3D12GpuRig rig{false};
    D3D12Programs programs;
    D3D12Pipelines pipelines{rig.gpu, programs};
    D3D12DrawState state{rig.gpu, pipelines};
    TerrainSet grid;
    TerrainGround forest;
    ForestByRayRun run;
    D3D12ForestByRay arena;
};

TEST_F(D3D12ForestByRayTest, TheKernelIsGivenEveryTreeOfTheCellsAsNear)
{
    arena.dispatchForestByRay(rig.gpu, state, run);
    EXPECT_TRUE(arena.reason().empty()) << arena.reason();
    EXPECT_EQ(arena.arena().byteSize, 2097152u);
    EXPECT_EQ(arena.arena().stride, 16u);
    EXPECT_EQ(arena.counts().byteSize, 128u);
    EXPECT_EQ(arena.rayCells(), 4u);
    EXPECT_EQ(arena.cells().near, 4u);
    EXPECT_EQ(arena.runs(), 1u);
    const TerrainConstants& g = arena.lastGround();
    EXPECT_EQ(g.tFoliage, (Float4{1, 1e9f, 3, 4}));
    EXPECT_EQ(g.tFoliage2[1], 1e9f);
    EXPECT_EQ(g.tFoliage3, (Float4{1e9f, 1e9f, 1e9f, 4}));
    EXPECT_EQ(g.tFoliage4, (Float4{32768, 0, 0, 0}));
    EXPECT_EQ(g.tForest, (Float4{5, 6, 7, 0}));
    EXPECT_EQ(g.tTreeFrustum[0], -1000000.0f);
    // 100 trees in each of 4 cells: (400 + 63) / 64 = 7 groups; the threads after the 4 cells.
    const std::array<float, 16> pass = {0, 100, 0, 400, 0, 0, 7, 7, 4, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(arena.lastPass(), pass);
    rig.gpu.finish();
    const auto work = rig.softDevice().work().draws().take();
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0].args.groups[0], 7u);
    EXPECT_EQ(state.unordered[0], nullptr) << "u0 to u3 unbound";
    EXPECT_EQ(state.textures[21] != nullptr, true) << "the cell list stays bound until the next pass";

    // No cell: the counts are cleared and read back, nothing dispatched.
    run.spheres.clear();
    arena.dispatchForestByRay(rig.gpu, state, run);
    rig.gpu.finish();
    EXPECT_EQ(arena.rayCells(), 0u);
    EXPECT_TRUE(rig.softDevice().work().draws().take().empty());
    EXPECT_EQ(arena.refusedDispatches(), 0u);
}

TEST_F(D3D12ForestByRayTest, TheCountsComeBackTwoRunsLate)
{
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::string error;
    ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, error)) << error;
    plat::gfx::D3d12ExecutorScope scope(rig.softDevice(), *executor);
    const uint32_t trees[3] = {7, 8, 9};
    for (int i = 0; i < 3; ++i) {
        run.treesPerCell = trees[i];
        arena.dispatchForestByRay(rig.gpu, state, run);
        if (i < 2) {
            EXPECT_EQ(arena.bucketCounts()[0], 0u) << "run " << i + 1 << " reads nothing yet";
        }
        rig.gpu.submit(false);
        rig.gpu.finish();
    }
    EXPECT_EQ(arena.bucketCounts()[0], 7u) << "the third run reads the first's counts";
    EXPECT_EQ(arena.overflowCounts()[0], 28u) << "its threads: 7 in each of 4 cells";
    run.treesPerCell = 10;
    arena.dispatchForestByRay(rig.gpu, state, run);
    EXPECT_EQ(arena.bucketCounts()[0], 8u);
    EXPECT_EQ(executor->skipped(), 0u);

    const std::vector<uint8_t> tree = read(arena.arena(), 16);
    float first[4];
    std::memcpy(first, tree.data(), 16);
    EXPECT_EQ(first[0], 315.0f) << "the first cell's centre";
    EXPECT_EQ(first[2], 1.0f) << "its kind";
    const std::vector<uint8_t> counts = read(arena.counts(), 4);
    uint32_t now = 0;
    std::memcpy(&now, counts.data(), 4);
    EXPECT_EQ(now, 10u) << "each run starts from cleared counts";
}

TEST_F(D3D12ForestByRayTest, TheArenasTreesComeBackWithTheirCountsWhereTheyAreKept)
{
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::string error;
    ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, error)) << error;
    plat::gfx::D3d12ExecutorScope scope(rig.softDevice(), *executor);
    run.keepTrees = true;
    const uint32_t trees[3] = {7, 8, 9};
    for (int i = 0; i < 3; ++i) {
        run.treesPerCell = trees[i];
        arena.dispatchForestByRay(rig.gpu, state, run);
        if (i < 2) {
            EXPECT_EQ(arena.treesRead(), 0u) << "run " << i + 1;
        }
        rig.gpu.submit(false);
        rig.gpu.finish();
    }
    EXPECT_TRUE(arena.reason().empty()) << arena.reason();
    EXPECT_EQ(arena.treesRead(), 1u);
    ASSERT_EQ(arena.trees().size(), 7u) << "as many trees as the first run's count";
    EXPECT_EQ(arena.trees()[0][0], 315.0f) << "the tree the kernel wrote: the first cell's centre";
    EXPECT_EQ(arena.trees()[0][2], 1.0f);
    // Without the near forest's instances the report tells the trees the walk was handed.
    const std::string report = arena.nearForestReport(rig.gpu, nullptr, 0, 2);
    EXPECT_EQ(report.rfind("near forest by ray, walked in software: buckets' counts 7 0 0 0; 7 trees read back for "
                           "the walk's tree\n  0: tree A 315.0 ",
                           0),
              0u)
        << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3) << "the two trees asked for:\n" << report;
    // Without the ask the next run's copy takes no trees, and what it reads keeps the last.
    run.keepTrees = false;
    for (int i = 0; i < 3; ++i) {
        arena.dispatchForestByRay(rig.gpu, state, run);
        rig.gpu.submit(false);
        rig.gpu.finish();
    }
    EXPECT_EQ(arena.treesRead(), 3u) << "the two runs kept before it was dropped";
    EXPECT_EQ(arena.trees().size(), 9u);
    EXPECT_EQ(executor->skipped(), 0u);
}

TEST_F(D3D12ForestByRayTest, TheWholeArenaIsCopiedSoNoTreeIsCutBeforeItsCountComesBack)
{
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::string error;
    ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, error)) << error;
    plat::gfx::D3d12ExecutorScope scope(rig.softDevice(), *executor);
    run.keepTrees = true;
    run.treesPerCell = 5000;
    // Run 1 copies the whole arena before any count has come back, and run 3 reads all 5000
    // of its trees (a copy sized by the counts known then would have cut them).
    const size_t held[6] = {0, 0, 5000, 5000, 5000, 5000};
    for (int i = 0; i < 6; ++i) {
        arena.dispatchForestByRay(rig.gpu, state, run);
        EXPECT_EQ(arena.trees().size(), held[i]) << "run " << i + 1;
        rig.gpu.submit(false);
        rig.gpu.finish();
    }
    EXPECT_EQ(arena.bucketCounts()[0], 5000u);
    EXPECT_EQ(executor->skipped(), 0u);
}

TEST_F(D3D12ForestByRayTest, NoTreeCanStandAfterThreeRunsThatTookNoCell)
{
    run.spheres.clear(); // no model: no cell, and no tree counted
    for (int i = 0; i < 2; ++i) {
        arena.dispatchForestByRay(rig.gpu, state, run);
        EXPECT_FALSE(arena.noTreeCanStand()) << "run " << i + 1 << " of at most two";
    }
    arena.dispatchForestByRay(rig.gpu, state, run);
    EXPECT_EQ(arena.rayCells(), 0u);
    EXPECT_TRUE(arena.noTreeCanStand()) << "a third run without a cell";
    run.spheres = {{20, -4, 20, 2}};
    arena.dispatchForestByRay(rig.gpu, state, run);
    EXPECT_FALSE(arena.noTreeCanStand()) << "a model near the trees again";
    rig.gpu.finish();
}

TEST_F(D3D12ForestByRayTest, RefusedBuffersAreNamedAndTheArenaIsTriedAgain)
{
    rig.softDevice().script().refuseCall("CreateCommittedResource3");
    arena.dispatchForestByRay(rig.gpu, state, run);
    rig.softDevice().script().clear();
    EXPECT_EQ(arena.reason().rfind("the forest by ray's arena: ", 0), 0u) << arena.reason();
    EXPECT_EQ(arena.arena().resource, nullptr);
    EXPECT_EQ(arena.runs(), 0u);
    arena.dispatchForestByRay(rig.gpu, state, run);
    EXPECT_NE(arena.arena().resource, nullptr);
    EXPECT_EQ(arena.runs(), 1u);
    rig.gpu.finish(); // the count's copy runs before the ring's buffers go
}

TEST_F(D3D12ForestByRayTest, TheNearForestReport)
{
    EXPECT_EQ(arena.nearForestReport(rig.gpu, nullptr, 0, 8), "the near forest's instances are not made\n");
    arena.dispatchForestByRay(rig.gpu, state, run);
    D3D12Texture instances;
    std::string error;
    ASSERT_TRUE(rig.gpu.createGpuBuffer(instances, 64 * 2, 0, true, &error)) << error;
    EXPECT_EQ(arena.nearForestReport(rig.gpu, &instances, 2, 0),
              "near forest instances: buckets' counts 0 0 0 0; 2 slots\n");
    const std::string text = arena.nearForestReport(rig.gpu, &instances, 2, 8);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "two slots' lines only:\n" << text;
    EXPECT_NE(text.find("  1: rows [0.000 0.000 0.000 0.0] [0.000 0.000 0.000 0.0] [0.000 0.000 0.000 0.0] id 000000 "
                        "mask 00 flags 00 as 0000000000000000 | tree A 0.0 0.0 0.0 0.00 B 0.00 0.000 0.000 0.000 C "
                        "0.00 0.00 0.000 0.000\n"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace qv::test
