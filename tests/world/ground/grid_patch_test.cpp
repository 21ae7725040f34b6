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
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2,  2,  1, 3,     // the quad
                                              0, 1, 4,  4,  1, 5,     // the first row's skirt
                                              2, 3, 6,  6,  3, 7,     // the last row's
                                              0, 2, 8,  8,  2, 9,     // the first column's
                                              1, 3, 10, 10, 3, 11})); // the last column's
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

} // namespace
} // namespace qv
