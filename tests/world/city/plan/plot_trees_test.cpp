#include "world/city/plan/plot_trees.h"

#include "world/city/plan/city_set.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A grid of four cells whose title kinds are 0 (none), 1, 2 and 2, two title kinds with their
// ranges, and an applied city: the file's one kind, then three plots and a street's cell.
TEST(PlotTreesTest, ThePlotsRangesAreNumberedAgainInPlotOrder)
{
    TerrainSet terrain;
    terrain.grid_width = 2;
    terrain.grid_height = 2;
    terrain.map = {0, 1, 2, 2};
    terrain.kinds.resize(2);
    CitySet city;
    city.fileKindCount = 1;
    city.kinds.resize(5);
    city.cellKind = {2, 3, 4, 1}; // plots on cells 3, 0 and 1, then the street's cell 2
    TerrainGround ground;
    ground.placementRanges = {{0, 4}, {4, 4}, {8, 2}, {10, 3}};

    renumberPlotTreeRanges(terrain, ground, city);
    // The plot on cell 0 has no title kind and took no range; the street's cell takes none.
    EXPECT_EQ(ground.placementCellRanges, (std::vector<uint32_t>{0, 4, 0, 3}));

    // Without ranges past the title kinds' there is nothing to number.
    ground.placementRanges.resize(2);
    renumberPlotTreeRanges(terrain, ground, city);
    EXPECT_TRUE(ground.placementCellRanges.empty());
    // A city whose cell list does not cover the grid numbers nothing either.
    ground.placementRanges = {{0, 4}, {4, 4}, {8, 2}};
    city.cellKind.pop_back();
    renumberPlotTreeRanges(terrain, ground, city);
    EXPECT_TRUE(ground.placementCellRanges.empty());
}

} // namespace
} // namespace qv
