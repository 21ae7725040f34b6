// The arena's trees as stand-ins in the software ray tree: where a ray meets a tree's trunk
// and crown once it is turned and scaled as the forest draws it, what it takes of them, and
// the trees it leaves out.
#include "render/d3d12/rays/soft_forest_tree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// Every model alike: a trunk 0.2 of the crown's radius thick up to 0.4 of the height, and a
// crown over the radius from 0.3 of the height to the top.
std::array<TreeProxy, kTreeModels> standInProxies()
{
    std::array<TreeProxy, kTreeModels> proxies{};
    for (TreeProxy& p : proxies)
        p = {{-0.1f, 0.0f, -0.1f}, {0.1f, 0.4f, 0.1f}, {-1.0f, 0.3f, -1.0f}, {1.0f, 1.0f, 1.0f}};
    return proxies;
}

// A tree of species 0 standing at (x, y down, z), radius 5 and height 20, turned by `angle`.
ForestTreeRecord arenaTree(float x, float y, float z, float angle = 0.0f, float species = 0.0f)
{
    ForestTreeRecord t{};
    t[0] = x;
    t[1] = y;
    t[2] = z;
    t[3] = 5.0f;
    t[4] = 20.0f;
    t[6] = species;
    t[10] = std::cos(angle);
    t[11] = std::sin(angle);
    return t;
}

TEST(SoftForestTreeTest, RaysMeetTheTrunkAndTheCrownWhereTheForestDrawsThem)
{
    SoftRayTree tree;
    const std::array<ForestTreeRecord, 1> trees = {arenaTree(100, -10, 50)};
    ASSERT_EQ(addForestTrees(tree, trees, standInProxies()), 1u);
    EXPECT_EQ(tree.triangleCount(), 20u) << "twelve of trunk, eight of crown";
    const auto rows = tree.pack();
    struct Case {
        const char* name;
        std::array<float, 3> origin, direction;
        bool hit;
        float distance;
    };
    // The trunk's faces lie 0.5 from its axis and rise from y = -10 to -18; the crown's
    // bottom point is at y = -16, its widest ring at y = -23 with its points 5 from the axis,
    // its top at y = -30: at a quarter unit across and a tenth along the axis from the top,
    // its face lies 7 × (1 - 0.07) below the widest ring.
    const Case cases[] = {
        {"the trunk from the west", {90, -12, 50}, {1, 0, 0}, true, 9.5f},
        {"beside the trunk, under the crown's width", {102, -17, 40}, {0, 0, 1}, false, 0},
        {"the crown's widest ring from the south", {100, -23, 40}, {0, 0, 1}, true, 5.0f},
        {"down onto the crown by its top", {100.25f, -40, 50.1f}, {0, 1, 0}, true, 40 - 23 - 7 * 0.93f},
        {"beside the crown", {106, -23, 40}, {0, 0, 1}, false, 0},
        {"below the foot", {90, -9, 50}, {1, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        const SoftRayHit h = SoftRayTree::trace(rows, c.origin, c.direction, 100.0f);
        EXPECT_EQ(h.hit, c.hit) << c.name;
        if (c.hit && h.hit) {
            EXPECT_NEAR(h.distance, c.distance, 1e-3f) << c.name;
            EXPECT_EQ(h.tag, SoftRayTree::noModelTag) << c.name;
        }
    }
}

TEST(SoftForestTreeTest, ATurnedTreeTurnsItsStandIn)
{
    // A trunk standing off its axis, toward +x: turned a quarter, it stands toward +z.
    std::array<TreeProxy, kTreeModels> proxies = standInProxies();
    for (TreeProxy& p : proxies) {
        p.trunkLow = {0.4f, 0.0f, -0.1f};
        p.trunkHigh = {0.6f, 0.4f, 0.1f};
    }
    SoftRayTree tree;
    const std::array<ForestTreeRecord, 1> trees = {arenaTree(0, 0, 0, 1.5707963f)};
    ASSERT_EQ(addForestTrees(tree, trees, proxies), 1u);
    const auto rows = tree.pack();
    EXPECT_FALSE(SoftRayTree::trace(rows, {2.5f, -2, -10}, {0, 0, 1}, 100).hit) << "no trunk toward +x";
    const SoftRayHit h = SoftRayTree::trace(rows, {-10, -2, 2.5f}, {1, 0, 0}, 100);
    ASSERT_TRUE(h.hit) << "the trunk toward +z";
    EXPECT_NEAR(h.distance, 9.5f, 1e-3f);
}

TEST(SoftForestTreeTest, TreesPastTheThreeSpeciesAreLeftOut)
{
    SoftRayTree tree;
    const std::array<ForestTreeRecord, 4> trees = {
        arenaTree(0, 0, 0, 0, 3.0f),  // no such species
        arenaTree(0, 0, 0, 0, -1.0f), // none
        arenaTree(0, 0, 0, 0, NAN),   // nor this
        arenaTree(20, 0, 0, 0, 2.0f), // a spruce
    };
    EXPECT_EQ(addForestTrees(tree, trees, standInProxies()), 1u);
    EXPECT_EQ(tree.triangleCount(), 20u);
}

} // namespace
} // namespace qv
