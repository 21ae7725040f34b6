#include "world/city/structures/structure_ground.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(StructureGroundTest, TheGroundsYAndWater)
{
    TerrainSet terrain;
    terrain.cell = 10;
    TerrainGround ground;
    ground.heightsPerCell = 1;
    ground.heightsAcross = 2;
    ground.heightsDown = 2;
    ground.heights = {0, 10, 0, 10};
    ground.heightStep = 0.5f;
    ground.texelsPerCell = 1;
    ground.texelsAcross = ground.texelsDown = 1;
    ground.cover = {3};
    const StructGroundY y = groundYAt(terrain, ground);
    const StructWaterTest water = waterTestAt(terrain, ground);
    // Halfway across the cell the ground stands 2.5 up: y points down.
    EXPECT_FLOAT_EQ(y(5, 5), -2.5f);
    EXPECT_FALSE(water(5, 5)) << "a texel under the motorway is land";
    EXPECT_TRUE(water(-0.001f, 5)) << "off the cover layer is water";
}

} // namespace
} // namespace qv
