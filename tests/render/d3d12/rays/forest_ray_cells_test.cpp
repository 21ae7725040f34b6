// The forest by ray's cells: the near and the sun's corridor tests on a flat ground of one
// forest kind, the order and the limit, overrides, and the cells' hashes.
#include "render/d3d12/rays/forest_ray_cells.h"

#include "world/ground/forest_instances.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// A 64 x 64 grid of 10-unit cells of kind 1 (ground 0 to 2 high, trees), kind 2 without trees.
struct FlatForest {
    FlatForest()
    {
        grid.grid_width = grid.grid_height = 64;
        grid.cell = 10;
        grid.kinds.resize(2);
        grid.kinds[0].minY = 0;
        grid.kinds[0].maxY = 2;
        grid.map.assign(64 * 64, 1);
        forest.placementRanges = {{0, 5}, {5, 0}};
        world.grid = &grid;
        world.forest = &forest;
        world.forestReady = true;
        world.forestTop = 2;
        world.canopyHeight = 10; // A = 14
        world.treeAllowance = 5; // C2 = 12, u = 7.8; the tallest tree 28 high
        world.sun = {0, 1, 0};   // below the horizon
    }
    ForestRayPick pick(std::vector<std::array<float, 4>> spheres, float nearRadius, uint32_t limit = 512)
    {
        ForestRayPick out;
        out.cells = {1, 2, 3, 4};
        out.candidates = out.near = 99;
        pickForestRayCells(world, spheres.data(), uint32_t(spheres.size()), eye, nearRadius, limit, 8000, out);
        return out;
    }
    // (column, row) of each listed cell.
    static std::vector<std::pair<int, int>> places(const ForestRayPick& p)
    {
        std::vector<std::pair<int, int>> out;
        for (size_t i = 0; i + 3 < p.cells.size(); i += 4)
            out.emplace_back(int(std::floor(p.cells[i] / 10)), int(std::floor(p.cells[i + 1] / 10)));
        return out;
    }

    TerrainSet grid;
    TerrainGround forest;
    ForestRayWorld world;
    std::array<float, 3> eye{300, -1, 300};
};

using Places = std::vector<std::pair<int, int>>;

TEST(ForestRayCellsTest, MissingInputsGiveAnEmptyListAndNoCounts)
{
    struct Case {
        const char* what;
        void (*spoil)(FlatForest&);
        bool noSphere;
    };
    const Case cases[] = {
        {"no sphere", [](FlatForest&) {}, true},
        {"no forest", [](FlatForest& f) { f.world.forest = nullptr; }, false},
        {"no grid", [](FlatForest& f) { f.world.grid = nullptr; }, false},
        {"not ready", [](FlatForest& f) { f.world.forestReady = false; }, false},
        {"fewer kind records than cell records", [](FlatForest& f) { f.forest.placementRanges.resize(1); }, false},
        {"no cell size", [](FlatForest& f) { f.grid.cell = 0; }, false},
    };
    for (const Case& c : cases) {
        FlatForest f;
        c.spoil(f);
        const ForestRayPick p = f.pick(
            c.noSphere ? std::vector<std::array<float, 4>>{} : std::vector<std::array<float, 4>>{{20, -4, 20, 2}}, 5);
        EXPECT_TRUE(p.cells.empty()) << c.what;
        EXPECT_EQ(p.candidates, 0u) << c.what;
        EXPECT_EQ(p.near, 0u) << c.what;
    }
}

TEST(ForestRayCellsTest, BelowTheHorizonOnlyTheNearCellsAreTaken)
{
    FlatForest f;
    // The sphere at (320, 320), 5 high: the four cells about it lie within 7.07 + 5.
    const std::vector<std::array<float, 4>> sphere{{20, -4, 20, 2}};
    EXPECT_TRUE(f.pick(sphere, 0).cells.empty()) << "no near radius and no sun";
    const ForestRayPick p = f.pick(sphere, 5);
    EXPECT_EQ(FlatForest::places(p), (Places{{31, 31}, {32, 31}, {31, 32}, {32, 32}}));
    EXPECT_EQ(p.candidates, 4u);
    EXPECT_EQ(p.near, 4u);
    ASSERT_EQ(p.cells.size(), 16u);
    EXPECT_EQ(p.cells[0], 315.0f);
    EXPECT_EQ(p.cells[1], 315.0f);
    EXPECT_EQ(p.cells[2], 1.0f) << "the kind";
    EXPECT_EQ(p.cells[3], forestCellShare(31, 31));

    // A sphere far above the trees: no sun test, and the near test refuses it by height.
    f.world.sun = {0.6f, -0.8f, 0};
    const ForestRayPick high = f.pick({{20, -99, 20, 2}}, 5);
    EXPECT_TRUE(high.cells.empty());
    EXPECT_EQ(high.candidates, 0u);
}

TEST(ForestRayCellsTest, AnOverheadSunTakesOnlyTheCellsAboutTheSphere)
{
    FlatForest f;
    f.world.sun = {0, -1, 0};
    // No corridor: the cells within R + e = 9.8 + 7.072 of the centre, all at distance 0.
    const ForestRayPick p = f.pick({{20, -4, 20, 2}}, 0);
    EXPECT_EQ(p.candidates, 12u);
    EXPECT_EQ(p.near, 0u);
    EXPECT_EQ(FlatForest::places(p).front(), std::make_pair(31, 30)) << "in the order of taking";
}

TEST(ForestRayCellsTest, ALowSunTakesTheCorridorTowardIt)
{
    FlatForest f;
    const float s = std::sqrt(0.5f);
    f.world.sun = {s, -s, 0}; // 45 degrees, toward +x
    // Reach (28 - 3) / 1 = 25: the corridor runs from x = 310.2 to 345, 16.872 wide.
    const ForestRayPick p = f.pick({{20, -4, 20, 2}}, 0);
    const Places got = FlatForest::places(p);
    const auto has = [&](int column, int row) {
        return std::find(got.begin(), got.end(), std::make_pair(column, row)) != got.end();
    };
    EXPECT_TRUE(has(35, 32)) << "10 past the corridor's end";
    EXPECT_FALSE(has(36, 32)) << "20 past it";
    EXPECT_TRUE(has(29, 32));
    EXPECT_FALSE(has(28, 32));
    EXPECT_FALSE(has(32, 34)) << "off to the side";
    // Nearest first along the corridor.
    float last = -1;
    for (size_t i = 0; i < p.cells.size(); i += 4) {
        const float along = std::clamp(p.cells[i] - 310.2f, 0.0f, 34.8f);
        EXPECT_GE(along + 0.01f, last) << i / 4;
        last = std::max(last, along);
    }
    // The same sphere 20 high: its shadow reaches 10, not 25.
    const ForestRayPick high = f.pick({{20, -19, 20, 2}}, 0);
    EXPECT_LT(high.candidates, p.candidates);
}

TEST(ForestRayCellsTest, OverlappingSpheresListEachCellOnceWithTheFirstDistance)
{
    FlatForest f;
    // The second sphere at x 327 is nearer to column 32, which the first took at 7.07.
    const ForestRayPick p = f.pick({{20, -4, 20, 2}, {27, -4, 20, 2}}, 5);
    EXPECT_EQ(FlatForest::places(p), (Places{{31, 31}, {32, 31}, {31, 32}, {32, 32}, {33, 31}, {33, 32}}));
    EXPECT_EQ(p.candidates, 6u);
    EXPECT_EQ(p.near, 6u);
}

TEST(ForestRayCellsTest, PastTheLimitTheNearestAreKeptAndAllAreCounted)
{
    FlatForest f;
    const ForestRayPick p = f.pick({{20, -4, 20, 2}}, 200);
    EXPECT_GT(p.candidates, 1000u);
    ASSERT_EQ(p.cells.size(), 512u * 4);
    float last = 0;
    for (size_t i = 0; i < p.cells.size(); i += 4) {
        const float d = std::hypot(p.cells[i] - 320, p.cells[i + 1] - 320);
        EXPECT_GE(d, last);
        last = d;
    }
    EXPECT_LT(last, 135.0f) << "the nearest 512 of about 1,350";
    EXPECT_EQ(f.pick({{20, -4, 20, 2}}, 200, 3).cells.size(), 12u);
}

TEST(ForestRayCellsTest, OverridesAndTreelessKindsSkipTheirCells)
{
    FlatForest f;
    f.forest.placementCellRanges.assign(64 * 64, 0);
    f.forest.placementCellRanges[32 * 64 + 32] = 2; // a range without placements
    f.forest.placementCellRanges[31 * 64 + 32] = 9; // past the ranges
    f.grid.map[31 * 64 + 31] = 2;                   // a title kind without trees
    const ForestRayPick p = f.pick({{20, -4, 20, 2}}, 5);
    EXPECT_EQ(FlatForest::places(p), (Places{{31, 32}}));
    EXPECT_EQ(p.candidates, 1u);
}

TEST(ForestRayCellsTest, TheCellTopTakesTheGroundsGridsWhenTheyFit)
{
    FlatForest f;
    float low = 0, high = 0;
    forestCellTop(f.grid, f.forest, 3, 4, 1, low, high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 2.0f);
    f.forest.cellLow.assign(64 * 64, -1.0f);
    f.forest.cellHigh.assign(64 * 64, 1.0f);
    f.forest.cellHigh[4 * 64 + 3] = 9.0f;
    f.forest.cellHigh[63] = 7.0f;
    forestCellTop(f.grid, f.forest, 3, 4, 1, low, high);
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, 9.0f);
    forestCellTop(f.grid, f.forest, 90, -5, 1, low, high);
    EXPECT_EQ(high, 7.0f) << "held to the grid's last column and first row";
    f.forest.cellHigh.resize(10);
    forestCellTop(f.grid, f.forest, 3, 4, 1, low, high);
    EXPECT_EQ(high, 2.0f) << "grids of another size are not read";
}

} // namespace
} // namespace qv
