#include "render/d3d12/device/d3d12_structure_rig.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_node_levels.h"
#include "render/d3d12/model/d3d12_model_upload.h"

namespace qv::test {
namespace {

TEST(ModelNodeLevelsTest, LevelsArePackedAt256ByteOffsets)
{
    uint64_t total = 0;
    EXPECT_EQ(packNodeLevels({1000, 300, 257}, total), (std::vector<uint64_t>{0, 1024, 1536}));
    EXPECT_EQ(total, 2048u);
    EXPECT_TRUE(packNodeLevels({}, total).empty());
    EXPECT_EQ(total, 0u);
}

// A copy whose vertex and index buffers hold a fan of triangles.
struct NodeRig {
    explicit NodeRig(uint32_t tier = D3D12_RAYTRACING_TIER_1_2) : rig(tier)
    {
        std::string error;
        copy.vertexBuffer.host = rig.gpu.createUploadBuffer(48 * 8, &error);
        copy.vertexBuffer.gpuAddress = copy.vertexBuffer.host.resource->GetGPUVirtualAddress();
        copy.vertexBuffer.bytes = 48 * 8;
        copy.indexBuffer.host = rig.gpu.createUploadBuffer(4 * 60, &error);
        copy.indexBuffer.gpuAddress = copy.indexBuffer.host.resource->GetGPUVirtualAddress();
        copy.indexBuffer.bytes = 4 * 60;
        for (uint32_t i = 0; i < 60; ++i) {
            const uint32_t index = i % 8;
            std::memcpy(copy.indexBuffer.host.mapped + i * 4, &index, 4);
        }
        asset.materials = materials;
        asset.primitives = primitives;
    }
    StructureRig rig;
    D3D12ModelGpu copy;
    // 0 plain, 1 skipped by the packages, 2 masked.
    const std::vector<ModelMaterialView> materials = {ModelMaterialView{},
                                                      [] {
                                                          ModelMaterialView m;
                                                          m.skipRays = true;
                                                          return m;
                                                      }(),
                                                      ModelMaterialView{true}};
    std::vector<ModelPrimitiveView> primitives = {
        {0, 6, 0, -1, false, 0, -1, 0, false, {0, 0, 0, 1, 1, 1}},      // node 0: 2 triangles
        {6, 3, 1, -1, false, 0, -1, 1, false, {5, 5, 5, 6, 6, 6}},      // node 1: skipped
        {9, 9, 1, -1, false, 0, -1, 0, false, {0, 0, 0, 1, 1, 1}},      // node 0: skipped
        {18, 12, 2, -1, false, 0, -1, 2, false, {-1, -2, -3, 1, 2, 3}}, // node 2: masked, 4 triangles
        {30, 3, 0, -1, false, 2, -1, 3, false, {2, 0, 0, 4, 2, 2}},     // node 3: morphed
        {33, 3, 0, -1, false, 0, -1, 0, false, {-1, 0, 0, 0, 3, 1}},    // node 0 again
    };
    ModelAssetView asset;
    ModelNodeLevels levels;
};

TEST(ModelNodeLevelsTest, EachNodeWithPrimitivesGetsALevelInOneBuffer)
{
    NodeRig r;
    buildModelNodeLevels(r.rig.gpu, r.copy, r.asset, true, r.levels);
    ModelNodeLevels& l = r.levels;
    EXPECT_TRUE(l.failure.empty()) << l.failure;
    EXPECT_EQ(l.nodeStructure, (std::vector<int32_t>{0, -1, 1, 2})) << "node 1's primitives are all skipped";
    // The software device: 256 + 64 bytes a triangle.
    EXPECT_EQ(l.structureOffsets, (std::vector<uint64_t>{0, 512, 1024}));
    EXPECT_EQ(l.buffer.byteSize, 1536u);
    EXPECT_EQ(r.rig.gpu.rtCounters().bytesHeld, 1536u);
    EXPECT_EQ(l.primitiveOrder, (std::vector<int32_t>{0, 5, 3, 4}));
    EXPECT_EQ(l.nodeStart, (std::vector<int32_t>{0, 2, 2, 3}));
    EXPECT_EQ(l.morphed, (std::vector<bool>{false, false, false, true})) << "only node 3";
    EXPECT_EQ(l.primitives, 4u);
    EXPECT_EQ(l.morphedPrimitives, 1u);
    EXPECT_EQ(l.leftOut, 2u);
    EXPECT_EQ(l.alphaTested, 1u);
    EXPECT_FALSE(l.nodes[1].hasLevel);
    EXPECT_EQ(l.nodes[1].halfExtent, (std::array<float, 3>{})) << "no box for a node without primitives";
    EXPECT_EQ(l.nodes[0].boxCentre, (std::array<float, 3>{0, 1.5f, 0.5f}));
    EXPECT_EQ(l.nodes[0].halfExtent, (std::array<float, 3>{1, 1.5f, 0.5f}));
    EXPECT_EQ(l.nodes[2].levelOffset, 512u);
    EXPECT_EQ(l.nodes[2].firstGeometry, 2u);
    EXPECT_TRUE(l.nodes[3].morphed);

    r.rig.run();
    for (const auto& [offset, triangles] : {std::pair<uint64_t, uint32_t>{0, 3}, {512, 4}, {1024, 1}})
        EXPECT_EQ(r.rig.headerAt(l.buffer.gpuAddress + offset).primitives, triangles) << offset;
    const std::vector<plat::gfx::D3d12StructureBuild> builds = r.rig.softDevice().work().builds();
    ASSERT_EQ(builds.size(), 3u);
    for (const plat::gfx::D3d12StructureBuild& b : builds)
        EXPECT_EQ(b.flags, uint32_t(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE));

    // Once a copy.
    buildModelNodeLevels(r.rig.gpu, r.copy, r.asset, true, r.levels);
    EXPECT_EQ(r.rig.gpu.rtCounters().structuresBuilt, 3u);

    // Levels that go take their bytes off the count.
    {
        ModelNodeLevels other;
        buildModelNodeLevels(r.rig.gpu, r.copy, r.asset, true, other);
        EXPECT_EQ(r.rig.gpu.rtCounters().bytesHeld, 3072u);
    }
    EXPECT_EQ(r.rig.gpu.rtCounters().bytesHeld, 1536u);
}

TEST(ModelNodeLevelsTest, APartItsMaterialCutsAwayWhollyIsLeftOut)
{
    NodeRig r;
    std::vector<ModelMaterialView> materials = r.materials;
    materials[2].factors[3] = 0.0f; // the masked material's base alpha under its cut-off
    r.asset.materials = materials;
    buildModelNodeLevels(r.rig.gpu, r.copy, r.asset, true, r.levels);
    EXPECT_TRUE(r.levels.failure.empty()) << r.levels.failure;
    EXPECT_EQ(r.levels.nodeStructure, (std::vector<int32_t>{0, -1, -1, 1})) << "node 2 holds only the cut-away part";
    EXPECT_EQ(r.levels.primitiveOrder, (std::vector<int32_t>{0, 5, 4}));
    EXPECT_EQ(r.levels.leftOut, 3u);
    EXPECT_EQ(r.levels.alphaTested, 0u);
}

TEST(ModelNodeLevelsTest, AFailedBuildIsKeptInTheCopy)
{
    NodeRig r(D3D12_RAYTRACING_TIER_1_0);
    buildModelNodeLevels(r.rig.gpu, r.copy, r.asset, false, r.levels);
    EXPECT_EQ(r.levels.failure, "the device has no inline ray queries (DXR tier 1.1)");
    EXPECT_TRUE(r.levels.structureOffsets.empty());
    EXPECT_EQ(r.levels.alphaTested, 0u) << "debug.rt_alpha off";
    for (const RtModelNode& node : r.levels.nodes)
        EXPECT_FALSE(node.hasLevel);
}

} // namespace
} // namespace qv::test
