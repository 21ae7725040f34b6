#include "world/city/plan/city_plan.h"
#include "world/city/structures/motorway_bins.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(MotorwayBinsTest, SegmentsGoToTheCellsTheyReach)
{
    // A 4 x 3 grid of 100-unit cells at one metre a unit; a motorway along z = 50 from x = 10
    // to 150 with a corridor reach of 20 m, and an expressway across it.
    TerrainSet terrain;
    terrain.grid_width = 4;
    terrain.grid_height = 3;
    terrain.cell = 100;
    DesignLine motorway;
    motorway.points = {10, 50, -1, 150, 50, -2};
    motorway.pointFlags = {0, 5};
    motorway.halfWidth = 20;
    DesignLine expressway;
    expressway.points = {250, 10, 0, 250, 290, 0};
    expressway.expressway = 1;
    expressway.halfWidth = 10;
    DesignLine lone;
    lone.points = {0, 0, 0};
    MotorwayBins bins;
    binMotorway(terrain, {motorway, expressway, lone}, 1, 16, bins);
    ASSERT_EQ(bins.footprint.size(), 12u);
    // The motorway's footprint reaches 50 m either way: x from -40 to 200 (cells 0 to 2, the
    // -1 held to 0), z from 0 to 100 (rows 0 and 1).
    for (uint32_t cell = 0; cell < 12; ++cell) {
        const uint32_t column = cell % 4, row = cell / 4;
        const bool motorwayThere = column <= 2 && row <= 1;
        const bool expresswayThere = column == 2;
        EXPECT_EQ(bins.footprint[cell].size(), size_t(motorwayThere) + size_t(expresswayThere)) << cell;
        // The axis bins take the motorway alone, within 16 + 70 m.
        EXPECT_EQ(bins.axis[cell].size(), size_t(column <= 2 && row <= 1)) << cell;
    }
    const FootprintEntry& entry = bins.footprint[0][0];
    EXPECT_EQ(entry.underground, 1);
    EXPECT_FLOAT_EQ(entry.halfWidth, 17.65f);
    EXPECT_EQ(entry.y1, -2);
}

} // namespace
} // namespace qv
