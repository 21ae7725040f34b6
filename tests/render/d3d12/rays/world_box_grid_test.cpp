#include "render/d3d12/rays/world_box_grid.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Two columns by two rows of 100-unit cells from (0, 0); box 0 in cell (0, 0), box 1 in
// cell (1, 1), box 2 spanning both cells of row 0 and listed in each.
WorldBoxGrid smallGrid()
{
    WorldBoxGrid grid;
    grid.boxes = {{10, 0, 10, 20, 5, 20}, {150, 0, 150, 160, 50, 160}, {90, 0, 40, 110, 5, 50}};
    grid.cellStarts = {0, 2, 3, 3, 4};
    grid.boxNumbers = {0, 2, 2, 1};
    grid.cellSize = 100;
    grid.columns = 2;
    grid.rows = 2;
    return grid;
}

TEST(WorldBoxGridTest, TheFirstBoxWithinReachIsFoundThroughTheCells)
{
    const WorldBoxGrid grid = smallGrid();
    struct Case {
        const char* name;
        std::array<float, 3> point;
        float distance;
        uint32_t found;
    };
    const Case cases[] = {
        {"inside box 0", {15, 2, 15}, 0, 1},
        {"just in reach of box 0", {15, 2, 23}, 3, 1},
        {"just out of reach of box 0", {15, 2, 23.5f}, 3, 0},
        {"above box 0 counts the height", {15, 9, 15}, 3, 0},
        {"box 1 from its own cell", {155, 10, 140}, 10, 2},
        {"box 2 from the second column", {115, 2, 45}, 5, 3},
        {"a corner reach is round, not square", {25, 2, 25}, 6.9f, 0},
        {"a corner reach within the diagonal", {25, 2, 25}, 7.1f, 1},
        {"beyond the grid", {-50, 0, 15}, 20, 0},
        {"beyond the far edge", {260, 0, 15}, 50, 0},
        {"clamped into the last cell", {205, 20, 165}, 50, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.firstWithin(c.point, c.distance), c.found) << c.name;

    WorldBoxGrid empty;
    EXPECT_EQ(empty.firstWithin({0, 0, 0}, 1000), 0u);
    WorldBoxGrid bent = smallGrid();
    bent.boxNumbers = {7, 0, 2, 1}; // a number past the boxes is passed over
    EXPECT_EQ(bent.firstWithin({15, 2, 15}, 1), 1u);
}

TEST(WorldBoxGridTest, CellsAreHeldToTheGrid)
{
    const WorldBoxGrid grid = smallGrid();
    EXPECT_EQ(grid.cellOf(-5, 0, 2), 0u);
    EXPECT_EQ(grid.cellOf(99.9f, 0, 2), 0u);
    EXPECT_EQ(grid.cellOf(100, 0, 2), 1u);
    EXPECT_EQ(grid.cellOf(1e9f, 0, 2), 1u);
    EXPECT_EQ(grid.cellOf(350, 100, 4), 2u);
}

// n triangles side by side along x, each 1 wide and `step` apart.
std::vector<float> strip(uint32_t n, float step)
{
    std::vector<float> p;
    for (uint32_t t = 0; t < n; ++t) {
        const float x = float(t) * step;
        for (const float v : {x, 0.f, 0.f, x + 1, 0.f, 0.f, x, 1.f, 2.f})
            p.push_back(v);
    }
    return p;
}

TEST(WorldBoxGridTest, TriangleRunsHoldAtMost32TrianglesWithin256Units)
{
    std::vector<std::array<float, 6>> boxes;
    triangleRunBoxes(strip(70, 2), {}, boxes);
    ASSERT_EQ(boxes.size(), 3u) << "32 + 32 + 6";
    EXPECT_EQ(boxes[0], (std::array<float, 6>{0, 0, 0, 63, 1, 2}));
    EXPECT_EQ(boxes[1], (std::array<float, 6>{64, 0, 0, 127, 1, 2}));
    EXPECT_EQ(boxes[2], (std::array<float, 6>{128, 0, 0, 139, 1, 2}));

    boxes.clear();
    triangleRunBoxes(strip(5, 100), {}, boxes); // x from 0 to 401
    ASSERT_EQ(boxes.size(), 2u) << "the fourth triangle would stretch the run past 256";
    EXPECT_EQ(boxes[0][3], 201.f);
    EXPECT_EQ(boxes[1][0], 300.f);
    EXPECT_EQ(boxes[1][3], 401.f);

    boxes.clear();
    triangleRunBoxes(strip(3, 127.5f), {}, boxes); // x from 0 to 256
    EXPECT_EQ(boxes.size(), 1u) << "a run may span 256 units exactly";

    // Indexed: the same two triangles twice; an index past the vertices ends the walk.
    boxes.clear();
    triangleRunBoxes(strip(2, 10), {3, 4, 5, 0, 1, 2, 0, 1, 99}, boxes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (std::array<float, 6>{0, 0, 0, 11, 1, 2}));

    boxes.clear();
    triangleRunBoxes({}, {}, boxes);
    triangleRunBoxes(strip(1, 1), {0, 1}, boxes);
    EXPECT_TRUE(boxes.empty()) << "no whole triangle, no box";
}

} // namespace
} // namespace qv
