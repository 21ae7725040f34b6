#include "render/d3d12/lights/d3d12_model_lamp_grid.h"

#include "world/host/lamp_table.h"

#include <gtest/gtest.h>

#include <set>

namespace qv::test {
namespace {

GridLamp lampAt(double x, double z, float reach)
{
    GridLamp lamp;
    lamp.position = {x, 0, z};
    lamp.reach = reach;
    lamp.colour = {1, 1, 1};
    return lamp;
}

// The lamp numbers listed in the cell, and its emitters'.
std::set<float> lampsIn(const LampGrid& grid, size_t cell)
{
    std::set<float> out;
    for (uint32_t k = 0; k < uint32_t(grid.cells[cell][1]); ++k)
        out.insert(grid.index[uint32_t(grid.cells[cell][0]) + k]);
    return out;
}

std::set<float> emittersIn(const LampGrid& grid, size_t cell)
{
    std::set<float> out;
    for (uint32_t k = 0; k < uint32_t(grid.cells[cell][3]); ++k)
        out.insert(grid.index[uint32_t(grid.cells[cell][2]) + k]);
    return out;
}

TEST(LampGridTest, LampsAreSortedIntoCellsOfAQuarterOfTheLargestReach)
{
    // Two lamps 8 units apart, each reaching 4: cells of 1 unit over x -4 to 12 and z -4
    // to 4, ends included.
    const GridLamp lamps[] = {lampAt(0, 0, 4), lampAt(8, 0, 4)};
    LampGridInputs in;
    in.lamps = lamps;
    in.camera = {1, 0, 0};
    LampGrid grid;
    StaticEmitterGrid cache;
    grid.build(in, cache);
    EXPECT_EQ(grid.cellSize, 1.0f);
    EXPECT_EQ(grid.cellsX, 17u);
    EXPECT_EQ(grid.cellsZ, 9u);
    EXPECT_EQ(grid.originX, -5.0f);
    EXPECT_EQ(grid.originZ, -4.0f);
    EXPECT_EQ(grid.rows.size(), 14u);
    EXPECT_EQ(grid.rows[7], (LampRow{7, 0, 0, 4}));
    EXPECT_EQ(grid.stats.lamps, 2u);
    // The cells beside each lamp hold it; the corner cell, farther than 4 away, does not.
    EXPECT_EQ(lampsIn(grid, 4 * 17 + 4), (std::set<float>{0}));
    EXPECT_EQ(lampsIn(grid, 4 * 17 + 12), (std::set<float>{1}));
    EXPECT_TRUE(lampsIn(grid, 0).empty());
    EXPECT_EQ(grid.index.size() % 4, 0u);
}

TEST(LampGridTest, AnIndexListOfFiveEntriesIsStoredAsEight)
{
    // Five moving emitters far apart, each small in the middle of a cell of fifteen units,
    // give one entry each.
    std::vector<GridLamp> emitters;
    for (int i = 0; i < 5; ++i)
        emitters.push_back(lampAt(7.5 + 45 * i, 7.5, 1));
    LampGridInputs in;
    in.movingEmitters = emitters;
    in.firstCellSize = 15;
    LampGrid grid;
    StaticEmitterGrid cache;
    grid.build(in, cache);
    EXPECT_EQ(grid.stats.emitterEntries, 5u);
    ASSERT_EQ(grid.index.size(), 8u);
    EXPECT_EQ(grid.index[5], 0.0f);
    EXPECT_EQ(grid.index[7], 0.0f);
}

TEST(LampGridTest, OnlyEmittersStartAtTheFirstCellSizeAndTooManyCellsDropTheGrid)
{
    GridLamp emitter = lampAt(0, 0, 10);
    const GridLamp moving[] = {emitter};
    LampGridInputs in;
    in.movingEmitters = moving;
    in.firstCellSize = 15;
    LampGrid grid;
    StaticEmitterGrid cache;
    grid.build(in, cache);
    EXPECT_EQ(grid.cellSize, 15.0f);
    EXPECT_EQ(grid.stats.lamps, 0u);
    EXPECT_EQ(grid.stats.lampEntries, 0u);
    EXPECT_EQ(grid.stats.emitters, 1u);
    EXPECT_EQ(grid.stats.moving, 1u);
    EXPECT_GT(grid.stats.emitterEntries, 0u);

    // Lamps alone over a span of a million cells are not grown into fewer: dropped.
    const GridLamp wide[] = {lampAt(0, 0, 4), lampAt(1000, 1000, 4)};
    LampGridInputs far;
    far.lamps = wide;
    grid.build(far, cache);
    EXPECT_EQ(grid.stats.lamps, 0u);
    EXPECT_TRUE(grid.cells.empty());
    EXPECT_TRUE(grid.rows.empty());
}

TEST(LampGridTest, AnotherFrameLampRenumbersTheStaticEmittersWithoutRebuildingThem)
{
    const GridLamp statics[] = {lampAt(2, 2, 4), lampAt(-3, 1, 4)};
    const GridLamp one[] = {lampAt(0, 0, 16)};
    const GridLamp two[] = {lampAt(0, 0, 16), lampAt(1, 1, 8)};
    LampGridInputs in;
    in.staticEmitters = statics;
    in.staticVersion = 77;
    in.lamps = one;
    LampGrid grid;
    StaticEmitterGrid cache;
    grid.build(in, cache);
    EXPECT_EQ(cache.rebuilds, 1u);
    EXPECT_EQ(cache.builds, 1u);
    const size_t cell = size_t((2 - grid.originZ) / grid.cellSize) * grid.cellsX +
                        size_t((2 - grid.originX) / grid.cellSize);
    const std::set<float> first = emittersIn(grid, cell);
    EXPECT_TRUE(first.count(1)) << "the first emitter, after the one lamp";
    // The emitters' rows follow the lamp's, placed from the camera.
    EXPECT_EQ(grid.rows[7], (LampRow{2, 0, 2, 4}));

    in.lamps = two;
    grid.build(in, cache);
    EXPECT_EQ(cache.rebuilds, 1u);
    EXPECT_EQ(cache.builds, 1u);
    std::set<float> shifted;
    for (float e : first)
        shifted.insert(e + 1);
    EXPECT_EQ(emittersIn(grid, cell), shifted);
    EXPECT_EQ(grid.stats.emitters, 2u);
    EXPECT_EQ(grid.rows[14], (LampRow{2, 0, 2, 4}));
}

TEST(LampGridTest, ALampsTableFollowsTheLampsOverItsLargestAndKeepsItsBackCellsOut)
{
    LampTable table;
    std::string reason;
    ASSERT_TRUE(table.parse("h -10 0 10\nv 5 1 2 3\nv -5 4 8 4\n", reason)) << reason;
    const LampTable* profiles[] = {&table};
    GridLamp lamp = lampAt(0.5, 0.5, 4);
    lamp.facing = {1, 0, 0};
    lamp.profile = 0;
    lamp.radius = 0.1f;
    lamp.along = {0, 0, 0.2f};
    lamp.halfHeight = 0.1f;
    const GridLamp lamps[] = {lamp};
    LampGridInputs in;
    in.lamps = lamps;
    in.profiles = profiles;
    LampGrid grid;
    StaticEmitterGrid cache;
    grid.build(in, cache);
    EXPECT_EQ(grid.stats.profileLamps, 1u);
    EXPECT_EQ(grid.stats.profiles, 1u);
    // The table's block starts after the lamp's seven rows: the lamp's code names it, and
    // its cells are the values over the table's largest (8), not scaled again.
    EXPECT_EQ(grid.rows[5][3], float(lampTableBeam(7, false)));
    EXPECT_EQ(grid.rows[4][1], -2.0f);
    ASSERT_EQ(grid.rows.size(), 7u + 14u + 2u);
    EXPECT_EQ(grid.rows[7 + 14], (LampRow{4.0f / 8, 8.0f / 8, 1.0f / 8, 2.0f / 8}));
    // Facing +x, the lamp enters no cell wholly behind it.
    for (uint32_t z = 0; z < grid.cellsZ; ++z)
        for (uint32_t x = 0; x < grid.cellsX; ++x) {
            const float cellRight = grid.originX + float(x + 1) * grid.cellSize;
            if (cellRight <= 0.5f) {
                EXPECT_TRUE(lampsIn(grid, z * grid.cellsX + x).empty()) << x << ", " << z;
            }
        }
    EXPECT_FALSE(lampsIn(grid, size_t((0.5f - grid.originZ) / grid.cellSize) * grid.cellsX +
                                   size_t((1.5f - grid.originX) / grid.cellSize))
                     .empty());

    // A table that lost a value cannot serve: the lamp is drawn without one.
    table.intensities.pop_back();
    grid.build(in, cache);
    EXPECT_EQ(grid.stats.profileLamps, 0u);
    EXPECT_EQ(grid.stats.profiles, 0u);
    EXPECT_EQ(grid.rows.size(), 7u);
}

} // namespace
} // namespace qv::test
