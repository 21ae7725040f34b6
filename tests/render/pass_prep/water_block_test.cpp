// The advanced world's Water block: the options' water settings, the stage's water map on
// the ground's nodes, and the frame's sun.
#include "render/pass_prep/water_block.h"

#include "world/render_settings/renderer_options.h"
#include "world/terrain/ground_water.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(WaterBlockTest, TheStagesWaterMapsWorldPointsOntoItsNodesAndTheOptionsGiveTheWaves)
{
    RendererOptions options;
    options.waterMode = WaterMode::physical;
    options.roughness = 0;
    options.windSpeed = 10;
    options.octaves = 40;
    options.waterWind = 90;
    // Two nodes a cell of 8 units, 16 x 8 nodes from cell (-8, 2).
    GroundWater water;
    water.nodesPerCell = 2;
    water.nodesAcross = 16;
    water.nodesDown = 8;
    water.cell = 8;
    water.originX = -8;
    water.originZ = 2;
    water.waterNodes = 5;
    water.surfaceLevel = 12;
    WaterBlock block;
    buildWaterBlock(block, &water, options, {0.5f, -0.5f, 0.25f});
    EXPECT_EQ(block.wCtl[0], 2.0f);
    EXPECT_EQ(block.wMapA, (Float4{-64, 16, 1.0f / 64, 1.0f / 32})) << "the map's corner and its reciprocal extent";
    EXPECT_EQ(block.wMapB[2], 12.0f);
    EXPECT_EQ(block.wMapB[3], 1.0f) << "a map";
    EXPECT_NEAR(block.wWave[0], 0.2328f, 1e-4) << "the roughness from the wind";
    EXPECT_EQ(block.wWave2[1], 16.0f) << "octaves at most 16";
    EXPECT_NEAR(block.wWave2[2], 1.5707963f, 1e-6);
    EXPECT_EQ(block.wSun, (Float4{0.5f, -0.5f, 0.25f, options.waterSunSize}));

    // No water on the ground (or no fields uploaded): no map.
    water.waterNodes = 0;
    buildWaterBlock(block, &water, options, {0, -1, 0});
    EXPECT_EQ(block.wMapA, (Float4{}));
    EXPECT_EQ(block.wMapB[3], 0.0f);
    options.waterMode = WaterMode::game;
    buildWaterBlock(block, nullptr, options, {0, -1, 0});
    EXPECT_EQ(block.wCtl[0], 0.0f);
    EXPECT_EQ(block.wMapB[3], 0.0f);
}

} // namespace
} // namespace qv
