#include "render/d3d12/device/d3d12_structure_rig.h"

#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/d3d12_work.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/d3d12/rays/d3d12_forest_rt.h"
#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_sources.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace qv::test {
namespace {

constexpr uint32_t kModelVertices = 12;
constexpr uint32_t kFirstVertex = 4;
constexpr uint32_t kTrunkIndices = 6; // two triangles
constexpr uint32_t kLeafIndices = 12; // four leaf cards' triangles

// A device layer of the given tier with the trees' shared mesh on it, a program list,
// pipelines and a draw state for the instance program.
struct ForestRig : StructureRig {
    explicit ForestRig(uint32_t tier = D3D12_RAYTRACING_TIER_1_2, uint32_t shaderModel = 0x69)
        // The instance program runs on the executor and feeds the device's own build.
        : StructureRig(tier, shaderModel, true), pipelines(gpu, programs), drawState(gpu, pipelines)
    {
        std::string error;
        EXPECT_TRUE(pipelines.createRootSignature(&error)) << error;
        EXPECT_TRUE(gpu.createGpuBuffer(vertices, uint64_t(kFirstVertex + 9 * kModelVertices) * 64, 0, false, &error))
            << error;
        EXPECT_TRUE(gpu.createGpuBuffer(indices, (kTrunkIndices + kLeafIndices) * 2, 0, false, &error)) << error;
        mesh = {&vertices, &indices, kModelVertices, kFirstVertex, kTrunkIndices, kLeafIndices};
    }
    // The instance program, compiled from the ground's program text.
    const D3D12Program* instanceProgram()
    {
        std::vector<uint8_t> code;
        std::string error;
        EXPECT_TRUE(compileShaderText(buildShaderSources(6), "csForestRtInstances", "cs_5_0", 0, code, error)) << error;
        const D3D12Program* program = programs.addProgram(std::move(code), &error);
        EXPECT_NE(program, nullptr) << error;
        return program;
    }
    // A frame record with the arena's buffers.
    ForestRtFrame frame()
    {
        std::string error;
        if (!trees.resource) {
            EXPECT_TRUE(gpu.createGpuBuffer(trees, 64 * 16, 16, true, &error)) << error;
        }
        if (!counts.resource) {
            EXPECT_TRUE(gpu.createGpuBuffer(counts, 16, 4, true, &error)) << error;
        }
        ForestRtFrame f;
        f.forestDrawn = true;
        f.mesh = mesh;
        f.program = program ? program : (program = instanceProgram());
        f.arenaTrees = &trees;
        f.arenaCounts = &counts;
        f.origin = {100, -20, 300};
        f.sun = {0.3f, -0.8f, 0.5f};
        f.spheres = {{1, 2, 3, 4}};
        f.reach = 50;
        return f;
    }

    D3D12Programs programs;
    D3D12Pipelines pipelines;
    D3D12DrawState drawState;
    D3D12Texture vertices;
    D3D12Texture indices;
    D3D12Texture trees;
    D3D12Texture counts;
    ForestRtMesh mesh;
    const D3D12Program* program = nullptr;
};

// A bake with the mesh's leaf triangles (four a model) over an alpha mask of the given
// texels: 255 everywhere leaves every card wholly opaque, so the bake gives no micromap.
std::unique_ptr<ForestRtWorker> leafBake(uint8_t left, uint8_t right)
{
    auto worker = std::make_unique<ForestRtWorker>();
    worker->width = 16;
    worker->height = 16;
    worker->alpha.resize(256);
    for (uint32_t i = 0; i < 256; ++i)
        worker->alpha[i] = i % 16 < 8 ? left : right;
    for (std::vector<float>& leaves : worker->leaves)
        for (int t = 0; t < 4; ++t)
            leaves.insert(leaves.end(), {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f});
    return worker;
}

TEST(D3D12ForestRtTest, TheNineTreeModelsPackIntoOnePoolAt256ByteOffsets)
{
    ForestRig rig;
    D3D12ForestRt forest;
    ASSERT_TRUE(forest.buildTreeLevels(rig.gpu, rig.mesh, false)) << forest.reason();
    // Each model: 2 trunk and 4 leaf triangles, 256 + 6 x 64 bytes up to 768.
    EXPECT_EQ(forest.poolBytes(), 9u * 768u);
    EXPECT_EQ(forest.pool().byteSize, 9u * 768u);
    for (uint32_t m = 0; m < 9; ++m)
        EXPECT_EQ(forest.offsets()[m], m * 768u) << m;
    EXPECT_EQ(rig.gpu.rtCounters().bytesHeld, 9u * 768u);
    EXPECT_EQ(rig.gpu.rtCounters().structuresBuilt, 9u);
    rig.run();
    for (uint32_t m = 0; m < 9; ++m)
        EXPECT_EQ(rig.headerAt(forest.pool().gpuAddress + forest.offsets()[m]).primitives, 6u) << m;
    const std::vector<plat::gfx::D3d12StructureBuild> builds = rig.softDevice().work().builds();
    ASSERT_EQ(builds.size(), 9u);
    for (const plat::gfx::D3d12StructureBuild& b : builds) {
        EXPECT_EQ(b.count, 2u) << "the trunk and the leaves";
        EXPECT_EQ(b.flags, uint32_t(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE));
    }
    EXPECT_EQ(rig.vertices.layout, D3D12_BARRIER_LAYOUT_UNDEFINED);
    EXPECT_EQ(rig.vertices.access, d3d12_state::geometryRead.access) << "back to the buffer read state";

    // A rebuild replaces the pool and holds its bytes once.
    const ID3D12Resource* first = forest.pool().resource.Get();
    ASSERT_TRUE(forest.buildTreeLevels(rig.gpu, rig.mesh, false)) << forest.reason();
    EXPECT_NE(forest.pool().resource.Get(), first);
    EXPECT_EQ(rig.gpu.rtCounters().bytesHeld, 9u * 768u);

    ForestRtMesh bare = rig.mesh;
    bare.trunkIndices = 0;
    const ID3D12Resource* kept = forest.pool().resource.Get();
    EXPECT_FALSE(forest.buildTreeLevels(rig.gpu, bare, false));
    EXPECT_EQ(forest.reason(), "the forest's mesh is not on the device");
    EXPECT_EQ(forest.pool().resource.Get(), kept) << "the old pool stays";
}

TEST(D3D12ForestRtTest, ABakeWithoutMicromapsStillGivesTheDefaultOneAndMicromappedLevels)
{
    ForestRig rig;
    D3D12ForestRt forest;
    ASSERT_TRUE(forest.buildTreeLevels(rig.gpu, rig.mesh, false)) << forest.reason();
    forest.wishMicromaps(true, 12, "");
    EXPECT_EQ(forest.micromapLevel(), 9u) << "held to 9";
    forest.prepareBake(leafBake(255, 255));
    ForestRtFrame frame = rig.frame();
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << forest.reason();
    EXPECT_TRUE(forest.bakeStarted());
    ASSERT_TRUE(forest.baking());
    for (int i = 0; i < 400 && forest.baking(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << forest.reason();
    }
    ASSERT_FALSE(forest.baking());
    EXPECT_TRUE(forest.micromapsInUse()) << forest.micromapReason();
    EXPECT_EQ(forest.micromapReason(), "");
    EXPECT_EQ(forest.micromapStats().descriptions, 0u) << "the bake's own count";
    EXPECT_EQ(forest.micromapStats().wholly[1], 36u) << "every card wholly opaque";
    EXPECT_EQ(forest.micromapStats().dataBytes, 128u);
    EXPECT_EQ(forest.micromapIndices().byteSize, 36u * 4u) << "nine lists of four";
    rig.run();
    EXPECT_EQ(rig.headerAt(forest.micromaps().gpuAddress).primitives, 1u) << "the one default micromap";
    uint32_t firstIndex = 0;
    std::memcpy(&firstIndex, rig.bytesAt(forest.micromapIndices().resource->GetGPUVirtualAddress(), 4).data(), 4);
    EXPECT_EQ(firstIndex, kWhollyOpaque);
    size_t micromapped = 0;
    for (const plat::gfx::D3d12StructureBuild& b : rig.softDevice().work().builds())
        micromapped += b.type == D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_OPACITY_MICROMAP_ARRAY;
    EXPECT_EQ(micromapped, 1u);
}

TEST(D3D12ForestRtTest, AMixedBakeTakesItsMicromapsOntoTheDevice)
{
    ForestRig rig;
    D3D12ForestRt forest;
    forest.wishMicromaps(true, 2, "");
    forest.prepareBake(leafBake(0, 255)); // each card half covered
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, rig.frame())) << forest.reason();
    EXPECT_FALSE(forest.micromapsInUse()) << "the first frame starts the bake";
    for (int i = 0; i < 400 && forest.baking(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, rig.frame())) << forest.reason();
    }
    ASSERT_TRUE(forest.micromapsInUse()) << forest.micromapReason();
    const ForestMicromapStats& stats = forest.micromapStats();
    EXPECT_EQ(stats.descriptions, 36u) << "a micromap for every card";
    EXPECT_EQ(stats.largestLevel, 2u);
    EXPECT_EQ(stats.dataBytes % 128, 0u);
    rig.run();
    EXPECT_EQ(rig.headerAt(forest.micromaps().gpuAddress).primitives, 36u);
    size_t micromapped = 0;
    for (const plat::gfx::D3d12StructureBuild& b : rig.softDevice().work().builds())
        micromapped += b.type == D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL;
    EXPECT_EQ(micromapped, 18u) << "the nine levels, then again with their micromaps";
}

TEST(D3D12ForestRtTest, TheBakeStartsOnlyWhenTheWorldWantsMicromaps)
{
    ForestRig rig;
    D3D12ForestRt forest;
    const std::string programs = "the model programs were made without micromaps (shader model 6.9 is missing)";
    forest.wishMicromaps(false, 6, programs);
    forest.prepareBake(leafBake(255, 255));
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, rig.frame())) << forest.reason();
    EXPECT_FALSE(forest.bakeStarted());
    EXPECT_FALSE(forest.baking());
    EXPECT_EQ(forest.micromapReason(), programs);

    D3D12ForestRt nothing;
    nothing.wishMicromaps(true, 6, "");
    ASSERT_TRUE(nothing.buildForestTopLevel(rig.gpu, rig.drawState, rig.frame())) << nothing.reason();
    EXPECT_TRUE(nothing.bakeStarted());
    EXPECT_EQ(nothing.micromapReason(), "nothing to bake them from");
}

TEST(D3D12ForestRtTest, TheBakeNeverStartsOnADeviceWithoutTier12AndShaderModel69)
{
    struct Case {
        const char* name;
        uint32_t tier;
        uint32_t shaderModel;
    };
    for (const Case c : {Case{"tier 1.1", D3D12_RAYTRACING_TIER_1_1, 0x69},
                         Case{"shader model 6.6", D3D12_RAYTRACING_TIER_1_2, 0x66}}) {
        ForestRig rig(c.tier, c.shaderModel);
        D3D12ForestRt forest;
        forest.wishMicromaps(true, 3, "");
        forest.prepareBake(leafBake(0, 255));
        ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, rig.frame())) << c.name << forest.reason();
        EXPECT_FALSE(forest.bakeStarted()) << c.name;
        EXPECT_FALSE(forest.baking()) << c.name;
        EXPECT_FALSE(forest.micromapsInUse()) << c.name;
        EXPECT_TRUE(forest.levelsReady()) << c.name << ": the levels without micromaps";
    }
}

TEST(D3D12ForestRtTest, ABakeTheDeviceCannotTakeIsRefusedAndTheLevelsStay)
{
    ForestRig rig;
    D3D12ForestRt forest;
    forest.wishMicromaps(true, 3, "");
    std::unique_ptr<ForestRtWorker> bake = leafBake(0, 255);
    for (std::vector<float>& leaves : bake->leaves)
        leaves.clear(); // no leaf triangle: no index to write
    forest.prepareBake(std::move(bake));
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, rig.frame())) << forest.reason();
    const ID3D12Resource* pool = forest.pool().resource.Get();
    for (int i = 0; i < 400 && forest.baking(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, rig.frame())) << forest.reason();
    }
    EXPECT_FALSE(forest.micromapsInUse());
    EXPECT_EQ(forest.micromapReason(),
              "the micromaps were refused: a buffer's size must be a whole number of its elements");
    EXPECT_EQ(forest.pool().resource.Get(), pool) << "the levels without micromaps stay";
    EXPECT_FALSE(forest.micromaps().resource);
}

TEST(D3D12ForestRtTest, TheTopLevelIsBuiltFromTheProgramsInstancesInARingOfThree)
{
    ForestRig rig;
    D3D12ForestRt forest;
    ForestRtFrame frame = rig.frame();
    frame.arenaCount = 0;
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << forest.reason();
    EXPECT_TRUE(forest.levelsAttempted());
    EXPECT_TRUE(forest.levelsReady());
    EXPECT_EQ(forest.instanceSlots(), 1024u) << "0 + 0 + 2047, down to 1024";
    EXPECT_EQ(forest.instances().byteSize, 1024u * 64u);
    EXPECT_EQ(rig.drawState.dispatches, 1u);
    EXPECT_EQ(forest.topLevelBuilds(), 1u);
    EXPECT_EQ(forest.reason(), "");
    EXPECT_EQ(forest.sphereCount(), 1u);
    EXPECT_EQ(forest.ring().current, 1u);
    EXPECT_EQ(rig.drawState.unordered[3], nullptr) << "u0-u3 cleared after the dispatch";
    rig.run();
    EXPECT_EQ(rig.headerAt(forest.topLevel().gpuAddress).primitives, 1024u);

    frame.arenaCount = 26000;
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << forest.reason();
    EXPECT_EQ(forest.instanceSlots(), 32768u);
    EXPECT_EQ(forest.instances().byteSize, 32768u * 64u);
    const ID3D12Resource* second = forest.topLevel().resource.Get();
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << forest.reason();
    EXPECT_EQ(forest.ring().current, 0u);
    // Slot 1 again: its buffer is free but too small for 32768 instances, so made anew.
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << forest.reason();
    EXPECT_EQ(rig.gpu.rtCounters().reusedBuilds, 0u);
    // Slot 2 is not yet past the fence: made anew too.
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << forest.reason();
    EXPECT_NE(forest.topLevel().resource.Get(), second);
    EXPECT_EQ(rig.gpu.rtCounters().reusedBuilds, 0u);
    rig.run();
    // Slots 0 and 1 are past the fence and large enough: built into again.
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << forest.reason();
    const ID3D12Resource* reused = forest.topLevel().resource.Get();
    ASSERT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << forest.reason();
    EXPECT_EQ(rig.gpu.rtCounters().reusedBuilds, 2u);
    EXPECT_NE(forest.topLevel().resource.Get(), reused);
    EXPECT_EQ(forest.topLevelBuilds(), 7u);
    EXPECT_EQ(rig.gpu.rtCounters().structuresBuilt, 9u + 7u) << "the trees' levels were built once";
}

// The forest's instance program run on lavapipe over an arena of trees (four float4 a
// tree): the first instance records it wrote.
struct InstanceRun {
    ForestRig rig;
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    D3D12ForestRt forest;

    std::vector<D3D12_RAYTRACING_INSTANCE_DESC> run(const std::vector<std::array<float, 16>>& trees, float reach)
    {
        std::string error;
        EXPECT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, error)) << error;
        if (!executor)
            return {};
        plat::gfx::D3d12ExecutorScope scope(rig.softDevice(), *executor);
        ForestRtFrame frame = rig.frame();
        frame.reach = reach;
        frame.arenaCount = uint32_t(trees.size());
        const uint32_t count[4] = {uint32_t(trees.size()), 0, 0, 0};
        D3D12HostBuffer upload = rig.gpu.createUploadBuffer(256 + trees.size() * 64, &error);
        EXPECT_TRUE(upload.resource) << error;
        std::memcpy(upload.mapped, count, sizeof count);
        std::memcpy(upload.mapped + 256, trees.data(), trees.size() * 64);
        rig.gpu.openCommandList();
        rig.gpu.transition(rig.trees, d3d12_state::copyDest);
        rig.gpu.transition(rig.counts, d3d12_state::copyDest);
        rig.gpu.flushBarriers();
        rig.gpu.list()->CopyBufferRegion(rig.counts.resource.Get(), 0, upload.resource.Get(), 0, sizeof count);
        rig.gpu.list()->CopyBufferRegion(rig.trees.resource.Get(), 0, upload.resource.Get(), 256, trees.size() * 64);
        EXPECT_TRUE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << forest.reason();
        const size_t n = trees.size() + 1;
        D3D12HostBuffer readback = rig.gpu.createReadbackBuffer(n * 64, &error);
        EXPECT_TRUE(readback.resource) << error;
        rig.gpu.copyBufferToHost(readback, 0, forest.instances(), 0, n * 64);
        rig.run();
        const std::vector<uint8_t> bytes = rig.read(readback, n * 64);
        std::vector<D3D12_RAYTRACING_INSTANCE_DESC> out(n);
        std::memcpy(out.data(), bytes.data(), n * 64);
        EXPECT_EQ(executor->skipped(), 0u);
        return out;
    }
};

bool inactive(const D3D12_RAYTRACING_INSTANCE_DESC& d)
{
    const D3D12_RAYTRACING_INSTANCE_DESC zero{};
    return std::memcmp(&d, &zero, sizeof d) == 0;
}

// A live one near the model sphere, one of a species past the three, one whose fraction
// says it is not shown, and one far from every sphere and not in the way to the sun.
TEST(D3D12ForestRtTest, TheInstanceProgramWritesLiveTreesNearTheModelsAndZerosElsewhere)
{
    InstanceRun r;
    const std::vector<D3D12_RAYTRACING_INSTANCE_DESC> got = r.run(
        {
            {110, 0, 300, 2, 10, 0, 1.99f, 0.5f, 0, 0, 1, 0, 0, 0, 0, 0},
            {110, 0, 300, 2, 10, 0, 3.99f, 0.5f, 0, 0, 1, 0, 0, 0, 0, 0},
            {110, 0, 300, 2, 10, 0, 0.2f, 0.5f, 0, 0, 1, 0, 0, 0, 0, 0},
            {100000, 0, 300, 2, 10, 0, 0.99f, 0.9f, 0, 0, 1, 0, 0, 0, 0, 0},
        },
        50);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(r.forest.instanceSlots(), 2048u);
    const float rows[3][4] = {{2, 0, 0, 10}, {0, -10, 0, 20}, {0, 0, 2, 0}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(got[0].Transform[i][c], rows[i][c]) << i << " " << c;
    EXPECT_EQ(got[0].InstanceID, RT_ID_TREE | 4) << "species 1, size class 1";
    EXPECT_EQ(got[0].InstanceMask, RT_MASK_TREES);
    EXPECT_EQ(got[0].InstanceContributionToHitGroupIndex, 0u);
    EXPECT_EQ(got[0].Flags, RT_INSTANCE_CULL_DISABLE);
    EXPECT_EQ(got[0].AccelerationStructure, r.forest.pool().gpuAddress + r.forest.offsets()[4]);
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_TRUE(inactive(got[i])) << i;
}

// With no reach around the models, a tree counts only when it stands high enough on the
// way from the model sphere (1, 2, 3; radius 4) to the sun, 30 units along it.
TEST(D3D12ForestRtTest, ATreeInTheWayToTheSunIsLive)
{
    const float along = 30;
    const float sx = 0.3f / std::sqrt(0.34f);
    const float sz = 0.5f / std::sqrt(0.34f);
    const float x = 100 + 1 + along * sx;
    const float z = 300 + 3 + along * sz;
    InstanceRun r;
    const std::vector<D3D12_RAYTRACING_INSTANCE_DESC> got = r.run(
        {
            {x, 0, z, 2, 30, 0, 2.99f, 0, 1, 0, 0, 0, 0, 0, 0, 0},                     // 31 high: over the ray's 25
            {x, 0, z, 2, 10, 0, 2.99f, 0, 1, 0, 0, 0, 0, 0, 0, 0},                     // 11: under it
            {x - 40 * sz, 0, z + 40 * sx, 2, 30, 0, 2.99f, 0, 1, 0, 0, 0, 0, 0, 0, 0}, // off to the side
        },
        0);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].InstanceID, RT_ID_TREE | 2);
    EXPECT_TRUE(inactive(got[1]));
    EXPECT_TRUE(inactive(got[2]));
}

TEST(D3D12ForestRtTest, EachMissingInputFailsTheFrameWithItsReason)
{
    struct Case {
        const char* name;
        uint32_t tier;
        std::function<void(ForestRtFrame&)> change;
        const char* text;
    };
    const Case cases[] = {
        {"not drawn", D3D12_RAYTRACING_TIER_1_2, [](ForestRtFrame& f) { f.forestDrawn = false; },
         "the forest is not drawn"},
        {"no program", D3D12_RAYTRACING_TIER_1_2, [](ForestRtFrame& f) { f.program = nullptr; },
         "its program was not made"},
        {"program failed", D3D12_RAYTRACING_TIER_1_2,
         [](ForestRtFrame& f) {
             f.program = nullptr;
             f.programFailure = "it did not compile";
         },
         "its program: it did not compile"},
        {"tier 1.0", D3D12_RAYTRACING_TIER_1_0, [](ForestRtFrame&) {},
         "the device has no inline ray queries (DXR tier 1.1)"},
        {"no mesh", D3D12_RAYTRACING_TIER_1_2, [](ForestRtFrame& f) { f.mesh.vertices = nullptr; },
         "the forest's mesh is not on the device"},
        {"no arena", D3D12_RAYTRACING_TIER_1_2, [](ForestRtFrame& f) { f.arenaCounts = nullptr; },
         "its trees are not gathered yet"},
    };
    for (const Case& c : cases) {
        ForestRig rig(c.tier);
        D3D12ForestRt forest;
        ForestRtFrame frame = rig.frame();
        c.change(frame);
        EXPECT_FALSE(forest.buildForestTopLevel(rig.gpu, rig.drawState, frame)) << c.name;
        EXPECT_EQ(forest.reason(), c.text) << c.name;
        EXPECT_EQ(rig.drawState.dispatches, 0u) << c.name;
        EXPECT_EQ(forest.topLevelBuilds(), 0u) << c.name;
        if (c.tier < D3D12_RAYTRACING_TIER_1_1) {
            EXPECT_FALSE(rig.gpu.listOpen()) << c.name << ": nothing was recorded";
        }
    }
}

} // namespace
} // namespace qv::test
