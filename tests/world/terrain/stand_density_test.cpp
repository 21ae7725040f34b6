#include "world/terrain/stand_density.h"

#include "world/terrain/forest_border.h"
#include "world/terrain/ground_meadow.h"
#include "world/terrain/map_ground.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A ground whose forest map holds every density from 0 up, cell by cell.
test::MapGround variedForest()
{
    test::MapGround m = test::mapGround({"......", "......", "......"}, 1000, 1);
    for (size_t i = 0; i < m.ground.forestMap.size(); i += 4)
        m.ground.forestMap[i] = uint8_t(i / 4 * 37);
    return m;
}

double densitySum(const TerrainGround& g)
{
    double sum = 0;
    for (size_t i = 0; i < g.forestMap.size(); i += 4)
        sum += g.forestMap[i];
    return sum;
}

TEST(StandDensityTest, NeverRaisesADensity)
{
    test::MapGround m = variedForest();
    const std::vector<uint8_t> before = m.ground.forestMap;
    const double sumBefore = densitySum(m.ground);
    StandDensity out;
    forestDensity(m.set, m.ground, ForestDensity(), out, nullptr);
    ASSERT_TRUE(out.built);
    EXPECT_EQ(out.coverBefore, sumBefore);
    EXPECT_EQ(out.coverAfter, densitySum(m.ground));
    EXPECT_LT(out.coverAfter, out.coverBefore);
    for (size_t i = 0; i < before.size(); i += 4)
        ASSERT_LE(m.ground.forestMap[i], before[i]) << i;
}

TEST(StandDensityTest, NoVariationAndNoEdgeChangeNothing)
{
    test::MapGround m = variedForest();
    const std::vector<uint8_t> before = m.ground.forestMap;
    ForestDensity flat;
    flat.variation = 0;
    flat.edge = 0;
    StandDensity out;
    forestDensity(m.set, m.ground, flat, out, nullptr);
    EXPECT_TRUE(out.built);
    EXPECT_EQ(m.ground.forestMap, before);
    EXPECT_EQ(out.coverAfter, out.coverBefore);

    std::atomic<bool> cancel{true};
    forestDensity(m.set, m.ground, ForestDensity(), out, &cancel);
    EXPECT_FALSE(out.built);
    EXPECT_EQ(m.ground.forestMap, before);
}

TEST(BareGroundTest, OnlyWhenTheTerrainAsksForIt)
{
    test::MapGround m = test::mapGround({"__..", "__.."}, 100, 1, 4);
    bareGroundAndTreeLine(m.set, m.ground, TreeLine(), nullptr);
    EXPECT_TRUE(m.ground.bareMap.empty());
    EXPECT_EQ(m.ground.bareNodes, 0u);
}

TEST(BareGroundTest, TheForestThinsBeforeTheBareLand)
{
    test::MapGround m = test::mapGround({"__......", "__......"}, 100, 1, 4);
    m.set.bare_ground = true;
    const std::vector<uint8_t> before = m.ground.forestMap;
    bareGroundAndTreeLine(m.set, m.ground, TreeLine(), nullptr);
    const TerrainGround& g = m.ground;
    ASSERT_EQ(g.bareMap.size(), g.forestMap.size());
    // Each bare cell's forest texels are mostly bare: the smoothing window of one texel
    // takes in the grown cells only at the bare patch's edge.
    EXPECT_GE(g.bareNodes, 2u * 4 * 4);
    EXPECT_GT(g.treeLineNodes, 0u);
    EXPECT_EQ(g.bareMap[0], 255); // wholly bare
    EXPECT_EQ(g.bareMap[1], 255); // the band's inner edge
    for (size_t i = 0; i < before.size(); i += 4)
        ASSERT_LE(g.forestMap[i], before[i]) << i;
    EXPECT_LT(g.forestMap[4 * 8], 255); // beside the bare land
}

TEST(BareGroundTest, NoBareLandLeavesTheForest)
{
    test::MapGround m = test::mapGround({"....", "...."}, 100, 1, 4);
    m.set.bare_ground = true;
    const std::vector<uint8_t> before = m.ground.forestMap;
    bareGroundAndTreeLine(m.set, m.ground, TreeLine(), nullptr);
    EXPECT_EQ(m.ground.forestMap, before);
    EXPECT_EQ(m.ground.bareNodes, 0u);
    EXPECT_EQ(m.ground.treeLineNodes, 0u);
    EXPECT_EQ(m.ground.bareMap[1], 0);
}

TEST(GroundMeadowTest, AFieldWithNothingOpenLaysNoMeadow)
{
    test::MapGround m = test::mapGround({"....", "...."}, 100, 1, 4);
    ForestBorder border;
    border.meadowAcross = m.ground.forestAcross;
    border.meadowDown = m.ground.forestDown;
    border.meadow.assign(size_t(border.meadowAcross) * border.meadowDown, 0);
    GroundMeadow meadow;
    meadow.colourAcross = 5;
    layMeadows(m.set, m.ground, border, meadow);
    EXPECT_EQ(meadow.colourAcross, 0u);
    EXPECT_TRUE(meadow.colour.empty());
}

TEST(GroundMeadowTest, LaysTheColourOverTheOpenFieldAndSowsScrub)
{
    test::MapGround m = test::mapGround({"......", "......", "......"}, 100, 1, 4);
    for (size_t i = 0; i < m.ground.forestMap.size(); i += 4)
        m.ground.forestMap[i] = 0;
    ForestBorder border;
    border.meadowAcross = m.ground.forestAcross;
    border.meadowDown = m.ground.forestDown;
    border.meadow.assign(size_t(border.meadowAcross) * border.meadowDown, 0);
    border.meadow[5 * border.meadowAcross + 9] = 255; // a texel of cell (2, 1)
    GroundMeadow meadow;
    layMeadows(m.set, m.ground, border, meadow);
    // One cell with one more round it, 48 texels a cell.
    EXPECT_EQ(meadow.colourAcross, 3u * 48);
    EXPECT_EQ(meadow.colourDown, 3u * 48);
    EXPECT_EQ(meadow.zoneAcross, 3u * 8);
    EXPECT_FLOAT_EQ(meadow.originX, 100);
    EXPECT_FLOAT_EQ(meadow.originZ, 0);
    ASSERT_EQ(meadow.colour.size(), 144u * 144 * 4);
    // Halved to 72, 36, 18, 9, 4, 2 and then 1: a level of 3 or less goes straight to 1.
    ASSERT_EQ(meadow.mips.size(), 7u);
    EXPECT_EQ(meadow.mips[5].size(), 2u * 2 * 4);
    EXPECT_EQ(meadow.mips[6].size(), 4u);
    EXPECT_GT(meadow.colour[1], 40); // a grass green
    EXPECT_GT(meadow.colour[1], meadow.colour[2]);

    blendMeadows(m.set, m.ground, border, meadow);
    size_t sown = 0;
    for (size_t i = 0; i < m.ground.forestMap.size(); i += 4)
        sown += m.ground.forestMap[i] != 0;
    EXPECT_EQ(sown, 1u); // only under the open texel
}

} // namespace
} // namespace qv
