// Small operations of model placement: a cell table's neighbours, a motor's values in the
// world's units and the palette samples handed to the livery choice.
#include "model/cell_table.h"
#include "model/placed_model.h"
#include "model/trail_set.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CellTableTest, NeighboursAreTheNineCellsSorted)
{
    CellTable empty;
    empty.seal();
    std::vector<uint32_t> out{1};
    empty.neighbours(0, 0, 0, out);
    EXPECT_TRUE(out.empty());

    CellTable table;
    table.add(1, 0, 0, 30);
    table.add(1, 1, 1, 10);
    table.add(1, 1, 1, 10);
    table.add(1, -1, 0, 20);
    table.add(1, 2, 0, 99); // two columns off
    table.add(2, 0, 0, 77); // another layer
    table.add(1, -(1 << 20), -(1 << 20), 5);
    table.seal();
    table.neighbours(1, 0, 0, out);
    EXPECT_EQ(out, (std::vector<uint32_t>{10, 10, 20, 30}));
    table.neighbours(1, -(1 << 20), -(1 << 20), out);
    EXPECT_EQ(out, (std::vector<uint32_t>{5}));
}

TEST(FrameChangeTest, MotorValuesAndUnitsInTheWorld)
{
    AircraftDescription::Motor motor;
    motor.puffSpacing = 2;
    motor.puffSize[1] = 3;
    motor.puffLife[1] = 4;
    motor.wispBack = 1;
    motor.ribbonWidth = 0.5f;
    motor.ribbonLife = 6;
    motor.consoleCount = 12;
    motor.consoleValues[7] = 9;
    const AircraftDescription::Motor::WorldParams world = motor.worldParams(5);
    EXPECT_EQ(world.puffSpacing, 10);
    EXPECT_EQ(world.puffSize[1], 15);
    EXPECT_EQ(world.puffLife[1], 4);
    EXPECT_EQ(world.wispBack, 5);
    EXPECT_EQ(world.ribbonWidth, 2.5f);
    EXPECT_EQ(world.ribbonLife, 6);
    EXPECT_EQ(world.consoleCount, 8);
    EXPECT_EQ(world.consoleValues[7], 9);
    EXPECT_EQ(world.unitsPerMetre, 5);

    AircraftDescription description;
    EXPECT_EQ(description.effectiveUnitsPerMetre(0.25), 4.0f);
    EXPECT_EQ(description.effectiveUnitsPerMetre(0), 0.0f);
    description.unitsPerMetre = 2;
    EXPECT_EQ(description.effectiveUnitsPerMetre(0.25), 2.0f);
}

} // namespace
} // namespace qv
