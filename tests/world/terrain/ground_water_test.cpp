#include "world/terrain/ground_water.h"

#include "world/terrain/map_ground.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

GroundWater buildWater(const test::MapGround& m, WaterShoreParams params = {})
{
    GroundWater w;
    buildGroundWater(m.set, m.ground, params, w, nullptr);
    return w;
}

WaterShoreParams onePerCell()
{
    WaterShoreParams p;
    p.nodesPerCell = 1;
    return p;
}

const uint8_t* node(const GroundWater& w, uint32_t x, uint32_t z)
{
    return &w.fields[4 * (size_t(z) * w.nodesAcross + x)];
}

TEST(GroundWaterTest, StatesOfAGroundWithoutWater)
{
    const test::MapGround dry = test::mapGround({"....", "...."}, 100, 1);
    const GroundWater none = buildWater(dry, onePerCell());
    EXPECT_EQ(none.state, WaterState::noWater);
    EXPECT_FALSE(none.built);
    EXPECT_EQ(none.waterShare, 0);
    EXPECT_EQ(none.nodes, 8u);

    WaterShoreParams off = onePerCell();
    off.enabled = false;
    EXPECT_EQ(buildWater(dry, off).state, WaterState::off);
    test::MapGround bare = dry;
    bare.ground.cover.clear();
    EXPECT_EQ(buildWater(bare, onePerCell()).state, WaterState::noCoverMap);
    test::MapGround noMap = dry;
    noMap.set.grid_width = 0;
    EXPECT_EQ(buildWater(noMap, onePerCell()).state, WaterState::noMap);

    std::atomic<bool> cancel{true};
    const test::MapGround wet = test::mapGround({"~~..", "~~.."}, 100, 1);
    GroundWater w;
    buildGroundWater(wet.set, wet.ground, onePerCell(), w, &cancel);
    EXPECT_EQ(w.state, WaterState::abandoned);
    EXPECT_TRUE(w.fields.empty());
}

TEST(GroundWaterTest, BodiesOffTheSurfacesLevel)
{
    // The sea round the edge sets the surface at 10; the lake at 6 lies 4 m under it, the
    // pond at 8 only 2 m.
    const test::MapGround m = test::mapGround({"~~~~~~~~", "~......~", "~.aa...~", "~.aa.b.~", "~......~", "~~~~~~~~"},
                                              100, 1, 1, 5);
    const GroundWater w = buildWater(m, onePerCell());
    ASSERT_TRUE(w.built);
    EXPECT_EQ(w.waterNodes, 29u);
    ASSERT_EQ(w.bodies.size(), 3u);
    EXPECT_EQ(w.seaBodies, 1u);
    EXPECT_EQ(w.seaNodes, 24u);
    EXPECT_EQ(w.inlandBodies, 2u);
    EXPECT_EQ(w.inlandNodes, 5u);
    EXPECT_FLOAT_EQ(w.surfaceLevel, 10);
    EXPECT_EQ(w.bodiesOffLevel, 1u);
    EXPECT_EQ(w.nodesOffLevel, 4u);
    EXPECT_FLOAT_EQ(w.bodies[1].level, 6);
    EXPECT_EQ(w.bodies[1].nodes, 4u);
    EXPECT_FLOAT_EQ(w.bodies[1].area, 4 * 100 * 100);
    EXPECT_TRUE(w.bodies[0].touchesEdge);
}

TEST(GroundWaterTest, TheFirstOfTwoEqualBodiesGivesTheSurface)
{
    const GroundWater w = buildWater(test::mapGround({"......", ".a..b.", "......"}, 100, 1), onePerCell());
    ASSERT_EQ(w.bodies.size(), 2u);
    EXPECT_FLOAT_EQ(w.surfaceLevel, 6);
    EXPECT_FLOAT_EQ(w.surface, 6);
}

TEST(GroundWaterTest, ARockShoreAndItsShelf)
{
    // A 50 m cliff along the sea: rock, with the rock shelf of 100 m and no shoal noise.
    WaterShoreParams p = onePerCell();
    p.shoal = 0;
    p.shelfRock = 100;
    const GroundWater w = buildWater(test::mapGround({"~~~~....", "~~~~....", "~~~~...."}, 100, 1, 1, 50), p);
    ASSERT_TRUE(w.built);
    EXPECT_EQ(w.rockShoreNodes, 3u);
    EXPECT_EQ(w.sandShoreNodes, 0u);
    // One node (100 m) off the shore the depth is 1 - 1/e of the deep water's 45 m.
    EXPECT_EQ(node(w, 3, 1)[0], uint8_t(std::lround(255 * (1 - std::exp(-1.0)))));
    EXPECT_EQ(node(w, 0, 1)[0], uint8_t(std::lround(255 * (1 - std::exp(-4.0)))));
    EXPECT_EQ(node(w, 3, 1)[1], uint8_t(std::lround(255 * 100 / 4000.0)));
    EXPECT_EQ(node(w, 3, 1)[2], 0); // no sand
    EXPECT_EQ(w.statedBottomNodes, 0u);
}

TEST(GroundWaterTest, AGentleShoreIsSandUnlessBuilt)
{
    // Each cell 4 x 4 texels; one of the first shore cell's is urban: a share of 1/16.
    const test::MapGround m = test::mapGround({"~~~~u...", "~~~~....", "~~~~...."}, 100, 1, 4);
    const GroundWater sandy = buildWater(m, onePerCell());
    EXPECT_EQ(sandy.rockShoreNodes, 0u);
    EXPECT_EQ(sandy.sandShoreNodes, 3u);
    EXPECT_GT(node(sandy, 3, 1)[2], 128); // the sand shelf beside a sand shore
    WaterShoreParams built = onePerCell();
    built.builtShare = 0; // any urban texel
    const GroundWater rocky = buildWater(m, built);
    EXPECT_EQ(rocky.rockShoreNodes, 1u);
    EXPECT_EQ(rocky.sandShoreNodes, 2u);
}

TEST(GroundWaterTest, TheShoreByteFillsOverItsScale)
{
    // Two nodes a cell of 100 m: a node nine nodes from the shore lies 450 m out.
    WaterShoreParams p;
    p.nodesPerCell = 2;
    const GroundWater w = buildWater(test::mapGround({"~~~~~~..", "~~~~~~..", "~~~~~~.."}, 100, 1), p);
    ASSERT_TRUE(w.built);
    EXPECT_EQ(w.nodeMetres, 50);
    EXPECT_EQ(node(w, 3, 2)[1], 29);
    // The sea is 600 m wide: its fetch is short, its exposure small.
    EXPECT_FLOAT_EQ(w.bodies[0].widest, 600);
}

} // namespace
} // namespace qv
