// The trees' stand-ins: each model's trunk and crown boxes over its own level-0 vertices,
// the twigs, branches and the other levels left out.
#include "world/trees/tree_proxy.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TreeVertex vertex(float x, float y, float z, float part)
{
    TreeVertex v{};
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.part = part;
    return v;
}

TEST(TreeProxyTest, EachModelsTrunkAndLeavesGiveItsBoxes)
{
    TreeAssets assets;
    assets.models = kTreeModels;
    assets.modelVertices[0] = 4;
    assets.baseVertex[0] = 1; // one vertex before level 0's
    assets.vertices.push_back(vertex(9, 9, 9, 0));
    for (uint32_t m = 0; m < kTreeModels; ++m) {
        const float shift = float(m) * 0.01f;
        assets.vertices.push_back(vertex(-0.1f + shift, 0.0f, -0.05f, 0));    // trunk
        assets.vertices.push_back(vertex(0.1f + shift, 0.5f, 0.05f, 0));      // trunk
        assets.vertices.push_back(vertex(-0.8f, 0.3f + shift, -0.9f, 2));     // leaf card
        assets.vertices.push_back(vertex(0.7f, 1.0f, 0.95f, m == 0 ? 3 : 1)); // a branch or twig
    }
    assets.vertices.push_back(vertex(5, 5, 5, 2)); // level 2's
    const std::array<TreeProxy, kTreeModels> proxies = treeProxies(assets);
    for (uint32_t m = 0; m < kTreeModels; ++m) {
        const float shift = float(m) * 0.01f;
        EXPECT_EQ(proxies[m].trunkLow, (std::array<float, 3>{-0.1f + shift, 0.0f, -0.05f})) << m;
        EXPECT_EQ(proxies[m].trunkHigh, (std::array<float, 3>{0.1f + shift, 0.5f, 0.05f})) << m;
        EXPECT_EQ(proxies[m].crownLow, (std::array<float, 3>{-0.8f, 0.3f + shift, -0.9f})) << m;
        EXPECT_EQ(proxies[m].crownHigh, proxies[m].crownLow) << m << ": one leaf vertex, the twigs left out";
    }
}

TEST(TreeProxyTest, NoAssetsGiveZeroBoxes)
{
    const std::array<TreeProxy, kTreeModels> proxies = treeProxies(TreeAssets{});
    for (const TreeProxy& p : proxies) {
        EXPECT_EQ(p.trunkHigh, (std::array<float, 3>{}));
        EXPECT_EQ(p.crownHigh, (std::array<float, 3>{}));
    }
}

} // namespace
} // namespace qv
