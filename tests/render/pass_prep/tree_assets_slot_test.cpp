#include "render/pass_prep/tree_assets_slot.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv {
namespace {

TEST(TreeAssetsSlotTest, TheBuildIsStartedOnceAndTakenWhenDone)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int builds = 0;
    const std::function<TreeAssets()> build = [&builds, released] {
        ++builds;
        released.wait();
        TreeAssets assets;
        assets.vertices.resize(3);
        assets.models = 9;
        return assets;
    };
    TreeAssetsSlot slot;
    EXPECT_FALSE(pollTreeAssets(slot, build));
    EXPECT_FALSE(pollTreeAssets(slot, build));
    release.set_value();
    slot.build.wait();
    EXPECT_TRUE(pollTreeAssets(slot, build));
    EXPECT_TRUE(slot.ready);
    EXPECT_EQ(slot.assets.models, 9u);
    EXPECT_EQ(slot.assets.vertices.size(), 3u);
    EXPECT_TRUE(pollTreeAssets(slot, build));
    EXPECT_EQ(builds, 1);
}

TEST(TreeAssetsSlotTest, AFailedBuildIsNotStartedAgain)
{
    int builds = 0;
    const std::function<TreeAssets()> build = [&builds]() -> TreeAssets {
        ++builds;
        throw std::runtime_error("the tree atlas is missing");
    };
    TreeAssetsSlot slot;
    EXPECT_FALSE(pollTreeAssets(slot, build));
    slot.build.wait();
    EXPECT_FALSE(pollTreeAssets(slot, build));
    EXPECT_TRUE(slot.failed);
    EXPECT_EQ(slot.failure, "the tree atlas is missing");
    EXPECT_FALSE(pollTreeAssets(slot, build));
    EXPECT_FALSE(slot.build.valid());
    EXPECT_EQ(builds, 1);
}

TEST(TreeAssetsSlotTest, ReleasingTheUploadedArraysKeepsNothingButTheCounts)
{
    TreeAssets assets;
    buildTreeModels(assets);
    for (std::vector<uint32_t>* texels :
         {&assets.branchesTexels, &assets.barkTexels, &assets.impostors.colourTexels, &assets.impostors.normalTexels,
          &assets.lighting.planeA, &assets.lighting.planeB})
        texels->assign(4096, 7);
    assets.impostors.frames = 288;
    assets.lighting.models = 9;
    releaseTreeAssetMeshes(assets);
    EXPECT_EQ(assets.vertices.capacity(), 0u);
    for (const std::vector<uint16_t>& indices : assets.levelIndices)
        EXPECT_EQ(indices.capacity(), 0u);
    for (const std::vector<uint32_t>* texels :
         {&assets.branchesTexels, &assets.barkTexels, &assets.impostors.colourTexels, &assets.impostors.normalTexels,
          &assets.lighting.planeA, &assets.lighting.planeB})
        EXPECT_EQ(texels->capacity(), 0u);
    EXPECT_EQ(assets.modelVertices[0], 5352u) << "the counts the pass draws from stay";
    EXPECT_EQ(assets.impostors.frames, 288u);
    EXPECT_EQ(assets.lighting.models, 9u);
}

} // namespace
} // namespace qv
