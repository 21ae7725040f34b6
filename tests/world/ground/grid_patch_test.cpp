// The ground's patch mesh: its grid and its four skirts.
#include "world/ground/grid_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace qv {
namespace {

TEST(GridPatchTest, AGridOfQuadsWithASkirtOnEachEdge)
{
    std::vector<float> vertices = {9};
    std::vector<uint32_t> indices = {9};
    EXPECT_EQ(buildGridPatch(0, 0, vertices, indices), 6u) << "the grid's indices, ahead of the skirts'";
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
        const uint32_t grid = buildGridPatch(level, 0, vertices, indices);
        EXPECT_EQ(grid, 6 * n * n) << level;
        EXPECT_TRUE(
            std::all_of(indices.begin(), indices.begin() + grid, [&](uint32_t i) { return i < (n + 1) * (n + 1); }))
            << "a draw of the grid alone reads no skirt vertex, level " << level;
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
    for (const auto& [level, shift] : {std::pair{0u, 0u}, {2u, 0u}, {5u, 0u}, {6u, 2u}, {5u, 1u}}) {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
        buildGridPatch(level, shift, vertices, indices);
        const auto m = uint32_t(patchLines(level, shift).size());
        const uint32_t gridVertices = m * m;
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
                << "level " << level << ", shift " << shift << ", triangle " << t / 3 << " (side " << side << ")";
        }
    }
}

// Where a patch's quads are finer than the heights' nodes, a corner takes its nearest node's
// height (halfway, the even one's): the quads between nodes lie flat along the axis, and the
// mesh keeps only the lines that bound a rise. Over any heights the joined mesh lays the same
// surface as every quad: each vertex of the full grid lies on the joined mesh's triangle over
// it, at the height the programs give it.
TEST(GridPatchTest, QuadsFinerThanTheNodesAreJoinedWhereTheyLieInOnePlane)
{
    EXPECT_EQ(patchLines(3, 0), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Two quads a node: corners at 0, 0.5 (to 0), 1, 1.5 (to 2), 2, 2.5 (to 2), 3, 3.5 (to 4), 4.
    EXPECT_EQ(patchLines(3, 1), (std::vector<uint32_t>{0, 1, 2, 3, 5, 6, 7, 8}));
    // Four a node: the rises lie between 0.5 and 0.75, 1.25 and 1.5, 2.5 and 2.75, ...
    EXPECT_EQ(patchLines(4, 2), (std::vector<uint32_t>{0, 2, 3, 5, 6, 10, 11, 13, 14, 16}));
    // The mesh's triangles, its skirts' with them.
    const auto meshTriangles = [](uint32_t level, uint32_t shift) {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
        buildGridPatch(level, shift, vertices, indices);
        return indices.size() / 3;
    };
    EXPECT_EQ(meshTriangles(6, 0), 2u * 64 * 68);
    EXPECT_EQ(meshTriangles(6, 2), 2u * 33 * 37) << "16 rises and 17 flats a side";

    std::mt19937 random(7);
    std::uniform_real_distribution<float> rise(-40.0f, 40.0f);
    for (const auto& [level, shift] : {std::pair{6u, 2u}, {5u, 1u}, {6u, 1u}, {4u, 4u}, {3u, 1u}}) {
        SCOPED_TRACE(testing::Message() << "level " << level << ", shift " << shift);
        const uint32_t n = 1u << level;
        const uint32_t nodes = (n >> shift) + 1;
        std::vector<float> heights(size_t(nodes) * nodes);
        for (float& h : heights)
            h = rise(random);
        const uint32_t quadsPerNode = 1u << shift;
        const auto height = [&](uint32_t i, uint32_t j) {
            const auto node = [&](uint32_t k) { return uint32_t(std::nearbyint(double(k) / double(quadsPerNode))); };
            return heights[size_t(node(j)) * nodes + node(i)];
        };
        const std::vector<uint32_t> lines = patchLines(level, shift);
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
        buildGridPatch(level, shift, vertices, indices);
        const auto m = uint32_t(lines.size());
        ASSERT_EQ(indices.size(), size_t(6 * (m - 1) * (m - 1) + 24 * (m - 1)));
        // Each cell's two triangles, as the mesh holds them, tested at every full grid vertex
        // inside or on the cell.
        for (uint32_t r = 0; r + 1 < m; ++r)
            for (uint32_t c = 0; c + 1 < m; ++c) {
                const size_t first = 6 * (size_t(r) * (m - 1) + c);
                for (size_t t = first; t < first + 6; t += 3) {
                    float u[3], v[3], h[3];
                    for (size_t k = 0; k < 3; ++k) {
                        const uint32_t index = indices[t + k];
                        u[k] = vertices[index * 3] * float(n);
                        v[k] = vertices[index * 3 + 1] * float(n);
                        h[k] = height(uint32_t(u[k]), uint32_t(v[k]));
                    }
                    const float area = (u[1] - u[0]) * (v[2] - v[0]) - (u[2] - u[0]) * (v[1] - v[0]);
                    ASSERT_NE(area, 0.0f);
                    for (uint32_t i = lines[c]; i <= lines[c + 1]; ++i)
                        for (uint32_t j = lines[r]; j <= lines[r + 1]; ++j) {
                            const float a = ((u[1] - float(i)) * (v[2] - float(j)) -
                                             (u[2] - float(i)) * (v[1] - float(j))) /
                                            area;
                            const float b = ((u[2] - float(i)) * (v[0] - float(j)) -
                                             (u[0] - float(i)) * (v[2] - float(j))) /
                                            area;
                            const float g = 1 - a - b;
                            if (a < -1e-6f || b < -1e-6f || g < -1e-6f)
                                continue;
                            EXPECT_NEAR(a * h[0] + b * h[1] + g * h[2], height(i, j), 1e-3f)
                                << "the full grid's vertex " << i << ", " << j;
                        }
                }
            }
    }
}

} // namespace
} // namespace qv
