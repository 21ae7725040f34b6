#include "render/d3d12/rays/soft_ray_tree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A grid of n × n unit squares at height y, two triangles each, tagged.
void addFloor(SoftRayTree& tree, int n, float y, uint32_t tag)
{
    std::vector<float> p;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x0 = float(i), z0 = float(j);
            for (const float v :
                 {x0, y, z0, x0 + 1, y, z0, x0, y, z0 + 1, x0 + 1, y, z0, x0 + 1, y, z0 + 1, x0, y, z0 + 1})
                p.push_back(v);
        }
    tree.addMesh(p, {}, tag);
}

TEST(SoftRayTreeTest, TheTreeHoldsEveryTriangleInLeavesOfAtMostFour)
{
    SoftRayTree tree;
    addFloor(tree, 10, 0.0f, 7);
    tree.addMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, {0, 1, 2, 0, 1, 3, 0, 1, 9}, 9); // the last is outside
    ASSERT_EQ(tree.triangleCount(), 202u);
    const auto rows = tree.pack();
    const uint32_t nodes = bitsOf(rows[0][0]);
    const uint32_t first = bitsOf(rows[0][1]);
    EXPECT_EQ(first, 1 + nodes * 2);
    EXPECT_EQ(bitsOf(rows[0][2]), 202u);
    ASSERT_EQ(rows.size(), first + 202u * 3);
    std::vector<int> seen(202, 0);
    for (uint32_t n = 0; n < nodes; ++n) {
        const uint32_t count = bitsOf(rows[2 + n * 2][3]);
        const uint32_t from = bitsOf(rows[1 + n * 2][3]);
        if (count == 0) {
            EXPECT_LT(from + 1, nodes);
            continue;
        }
        EXPECT_LE(count, SoftRayTree::leafMost);
        for (uint32_t t = from; t < from + count; ++t) {
            ++seen[bitsOf(rows[first + t * 3 + 1][3])];
            for (int c = 0; c < 3; ++c) // each corner inside the leaf's box
                for (int a = 0; a < 3; ++a) {
                    EXPECT_GE(rows[first + t * 3 + c][a], rows[1 + n * 2][a]);
                    EXPECT_LE(rows[first + t * 3 + c][a], rows[2 + n * 2][a]);
                }
        }
    }
    for (const int s : seen)
        EXPECT_EQ(s, 1);
}

struct RayCase {
    const char* name;
    std::array<float, 3> origin, direction;
    float reach;
    bool hit;
    float distance;
    uint32_t tag;
};

TEST(SoftRayTreeTest, ARayMeetsTheNearestTriangleWithinItsReach)
{
    SoftRayTree tree;
    addFloor(tree, 8, 0.0f, 1);
    addFloor(tree, 2, 3.0f, 2); // a roof over the corner 0..2
    const auto rows = tree.pack();
    const RayCase cases[] = {
        {"down onto the floor", {5.5f, 10, 5.5f}, {0, -1, 0}, 100, true, 10, 1},
        {"down onto the roof first", {1.5f, 10, 0.5f}, {0, -1, 0}, 100, true, 7, 2},
        {"up from under the roof", {1.5f, 1, 0.5f}, {0, 1, 0}, 100, true, 2, 2},
        {"short of the floor", {5.5f, 10, 5.5f}, {0, -1, 0}, 9.5f, false, 0, 0},
        {"beside everything", {20, 10, 20}, {0, -1, 0}, 100, false, 0, 0},
        {"along the floor's plane", {-1, 0.5f, 4}, {1, 0, 0}, 100, false, 0, 0},
        {"slanted", {4.5f, 4, 4.5f}, {0.6f, -0.8f, 0}, 100, true, 5, 1},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SoftRayHit h = SoftRayTree::trace(rows, c.origin, c.direction, c.reach);
        EXPECT_EQ(h.hit, c.hit);
        if (c.hit) {
            EXPECT_NEAR(h.distance, c.distance, 1e-4f);
            EXPECT_EQ(h.tag, c.tag);
        }
    }
    SoftRayTree empty;
    EXPECT_FALSE(SoftRayTree::trace(empty.pack(), {0, 1, 0}, {0, -1, 0}, 10).hit);
}

} // namespace
} // namespace qv
