// The ground's patch mesh: its grid and its four skirts.
#include "world/ground/grid_patch.h"

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

TEST(GridPatchTest, AGridOfQuadsWithASkirtOnEachEdge)
{
    std::vector<float> vertices = {9};
    std::vector<uint32_t> indices = {9};
    buildGridPatch(0, vertices, indices);
    EXPECT_EQ(vertices.size(), 12u * 3);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1,  2, 2,  1,  3,    // the quad
                                              0, 4,  1, 4,  5,  1,    // the first row's skirt
                                              2, 3,  6, 6,  3,  7,    // the last row's
                                              0, 2,  8, 8,  2,  9,    // the first column's
                                              1, 10, 3, 10, 11, 3})); // the last column's
    EXPECT_EQ(std::vector<float>(vertices.begin() + 9, vertices.begin() + 15), (std::vector<float>{1, 1, 0, 0, 0, 1}))
        << "the last grid vertex, then the first skirt vertex";
    for (uint32_t side = 0; side < 4; ++side)
        EXPECT_EQ(vertices[(4 + 2 * side) * 3 + 2], float(side + 1)) << "a skirt vertex names its side";
    for (uint32_t level : {1u, 3u, 6u}) {
        const uint32_t n = 1u << level;
        buildGridPatch(level, vertices, indices);
        EXPECT_EQ(vertices.size(), size_t((n + 1) * (n + 1) + 4 * (n + 1)) * 3) << level;
        EXPECT_EQ(indices.size(), size_t(6 * n * n + 24 * n)) << level;
        std::array<size_t, 5> sides{};
        for (size_t v = 2; v < vertices.size(); v += 3)
            ++sides[size_t(vertices[v])];
        EXPECT_EQ(sides, (std::array<size_t, 5>{(n + 1) * (n + 1), n + 1, n + 1, n + 1, n + 1})) << level;
    }
}

// The passes that draw the ground for the picture leave out the faces turned from the eye, so
// every face must turn the way its side looks: the grid's up, each skirt's away from the
// square (a skirt turned inward would be left out where it closes a crack).
TEST(GridPatchTest, EveryFaceTurnsTheWayItsSideLooks)
{
    for (uint32_t level : {0u, 2u, 5u}) {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
        buildGridPatch(level, vertices, indices);
        const uint32_t n = 1u << level;
        const uint32_t gridVertices = (n + 1) * (n + 1);
        for (size_t t = 0; t < indices.size(); t += 3) {
            std::array<std::array<float, 3>, 3> p{};
            uint32_t side = 0;
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t i = indices[t + k];
                const bool lower = i >= gridVertices;
                if (lower)
                    side = uint32_t(vertices[i * 3 + 2]);
                // A corner in (u, up, v): the grid at height 0, a skirt's lower edge one below.
                p[k] = {vertices[i * 3], lower ? -1.0f : 0.0f, vertices[i * 3 + 1]};
            }
            const std::array<float, 3> a = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const std::array<float, 3> b = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            // The turn's axis in (u, up, v), right-handed with v as depth: up for a face seen
            // from above turning as the grid's quads do.
            const std::array<float, 3> axis = {a[2] * b[1] - a[1] * b[2], a[0] * b[2] - a[2] * b[0],
                                               a[1] * b[0] - a[0] * b[1]};
            const std::array<std::array<float, 3>, 5> looks = {
                {{0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}}};
            const std::array<float, 3>& look = looks[side];
            EXPECT_GT(axis[0] * look[0] + axis[1] * look[1] + axis[2] * look[2], 0.0f)
                << "level " << level << ", triangle " << t / 3 << " (side " << side << ")";
        }
    }
}

} // namespace
} // namespace qv
