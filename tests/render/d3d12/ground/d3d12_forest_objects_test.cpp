#include "render/d3d12/ground/d3d12_forest_objects.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/pipelines/d3d12_mip_chain_rig.h"
#include "world/trees/tree_assets.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::test {
namespace {

class D3D12ForestObjectsTest : public MipChainRig {
protected:
    void SetUp() override
    {
        MipChainRig::SetUp();
        assets.vertices.resize(4);
        assets.levelIndices[0] = {0, 1, 2, 2, 1, 3};
        assets.levelIndices[2] = {0, 1, 2};
        assets.branchesTexels.assign(size_t(kBranchesSide) * kBranchesSide, 0xFF00FF00u);
        assets.barkTexels.assign(size_t(kBarkSide) * kBarkSide, kBarkColour);
        assets.impostors.frames = 2;
        assets.impostors.colourTexels.assign(2 * 128 * 128, 0xFF102030u);
        assets.impostors.normalTexels.assign(2 * 128 * 128, 0x80808080u);
        assets.lighting.models = 1;
        const size_t voxels = size_t(kLightX) * kLightY * kLightZ;
        assets.lighting.planeA.assign(voxels, 0x11223344u);
        assets.lighting.planeB.assign(voxels, 0x55667788u);
        assets.branchesPath = "leaves.raw";
    }

    TreeAssets assets;
    D3D12ForestObjects forest;
    std::string error;
};

TEST_F(D3D12ForestObjectsTest, TheAssetsBecomeTheForestsBuffersTexturesAndSlots)
{
    ASSERT_TRUE(forest.createForestObjects(r.rig.gpu, r.pipelines, state, chain, assets, error)) << error;
    EXPECT_EQ(forest.mesh.byteSize, 4u * 64);
    EXPECT_EQ(forest.indexBytes, (std::array<uint32_t, 2>{12, 6}));
    EXPECT_EQ(forest.indices[1].byteSize, 8u) << "an odd list padded to whole words";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readBuffer(r.rig.gpu, forest.species, 0, 96, bytes, error)) << error;
    const std::array<float, 24> table = forestSpeciesTable();
    EXPECT_EQ(std::memcmp(bytes.data(), table.data(), 96), 0);
    EXPECT_EQ(table[0], 0.31f);
    EXPECT_EQ(table[8 + 1], 0.8f) << "fir's brightness";
    EXPECT_EQ(table[16 + 2], 1.0f) << "spruce is a conifer";
    EXPECT_EQ(table[3] + table[11] + table[19], 1.0f);

    EXPECT_EQ(forest.leaf.mipLevels, 11u);
    EXPECT_EQ(forest.bark.mipLevels, 10u);
    EXPECT_EQ(forest.bakedColour.slices, 2u);
    EXPECT_EQ(forest.leafPath, "leaves.raw");
    uint32_t width = 0, rows = 0;
    ASSERT_TRUE(readSubresource(r.rig.gpu, forest.leaf, 10, 4, bytes, width, rows, error)) << error;
    uint32_t lowest = 0;
    std::memcpy(&lowest, bytes.data(), 4);
    EXPECT_EQ(lowest, 0xFF00FF00u) << "the atlas's 1 × 1 level";
    ASSERT_TRUE(readSubresource(r.rig.gpu, forest.lighting[1], 0, 4, bytes, width, rows, error)) << error;
    EXPECT_EQ(rows, 48u * 32) << "every slice of the volume";
    uint32_t voxel = 0;
    std::memcpy(&voxel, &bytes[bytes.size() - 4], 4);
    EXPECT_EQ(voxel, 0x55667788u);

    EXPECT_EQ(forest.culled.byteSize, 75497472u + 393216u * 4) << "the buckets, then the far cards' list";
    EXPECT_EQ(forest.arguments.byteSize, 360u);
    EXPECT_TRUE(forest.countReadbacks[2].resource);
    EXPECT_FALSE(forest.cardIndices.resource) << "the fixture's card levels have no vertices";
    EXPECT_EQ(forest.slots, forestArgSlots(forest.info, 0));
}

TEST_F(D3D12ForestObjectsTest, CardLevelsOfOneCardAreListedForEveryFarTreeAndTheirRowsDrawFlat)
{
    assets.modelVertices = {4, 4, 4, 4};
    assets.leafIndices = {6, 6, 3, 3};
    ASSERT_TRUE(forest.createForestObjects(r.rig.gpu, r.pipelines, state, chain, assets, error)) << error;
    ASSERT_TRUE(forest.cardIndices.resource);
    EXPECT_EQ(forest.cardIndices.byteSize, uint64_t(D3D12ForestObjects::kBuckets[3]) * 3 * 4);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readBuffer(r.rig.gpu, forest.cardIndices, 12 * 1000, 12, bytes, error)) << error;
    uint32_t tree1000[3] = {};
    std::memcpy(tree1000, bytes.data(), sizeof tree1000);
    EXPECT_EQ(tree1000[0], 4000u);
    EXPECT_EQ(tree1000[2], 4002u);
    EXPECT_EQ(forest.slots, forestArgSlots(forest.info, D3D12ForestObjects::kBuckets[3]));
    EXPECT_EQ(forest.slots[13][3], 4u) << "the far bucket's card row draws flat";
}

TEST_F(D3D12ForestObjectsTest, EachStepsRefusalIsItsSentence)
{
    assets.lighting.planeB.resize(10);
    EXPECT_FALSE(forest.createForestObjects(r.rig.gpu, r.pipelines, state, chain, assets, error));
    EXPECT_EQ(error, "the trees' lighting was not uploaded");

    D3D12ForestObjects refused;
    r.rig.gpu.setRefusalThreshold(1 << 20);
    EXPECT_FALSE(refused.createForestObjects(r.rig.gpu, r.pipelines, state, chain, assets, error));
    EXPECT_EQ(error.rfind("the leaf atlas was refused: ", 0), 0u) << error;
}

} // namespace
} // namespace qv::test
