#include "world/terrain/forest_border.h"

#include "temp_folder.h"
#include "world/terrain/land_use_layers.h"
#include "world/terrain/map_ground.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

// Plain borders for small maps: no edge ramp, no wander, no smoothing.
TerrainBorderParams plainParams(uint32_t nodesPerCell)
{
    TerrainBorderParams p;
    p.nodesPerCell = nodesPerCell;
    p.mapEdge = 0;
    p.wander = 0;
    p.smooth = 0.001f;
    p.classMap = 1;
    p.overlay = false;
    return p;
}

ForestBorder border(const test::MapGround& m, const TerrainBorderParams& p, LandUseLayers* layers = nullptr)
{
    ForestBorder b;
    buildForestBorder(m.set, m.ground, p, b, nullptr, layers);
    return b;
}

uint8_t classAt(const ForestBorder& b, uint32_t x, uint32_t z)
{
    return b.classMap[size_t(z) * b.nodesAcross + x];
}

TEST(ForestBorderTest, StatesOfABorderNotBuilt)
{
    const test::MapGround m = test::mapGround({"....", "...."}, 100, 1);
    TerrainBorderParams off = plainParams(2);
    off.enabled = false;
    const ForestBorder b = border(m, off);
    EXPECT_EQ(b.state, BorderState::off);
    EXPECT_FALSE(b.built);
    EXPECT_EQ(b.nodes, 32u);
    EXPECT_EQ(b.fullForestNodes, 32u);
    EXPECT_TRUE(b.cover.empty());
    test::MapGround noCover = m;
    noCover.ground.cover.clear();
    EXPECT_EQ(border(noCover, plainParams(2)).state, BorderState::noCoverMap);
    test::MapGround noMap = m;
    noMap.set.grid_width = 0;
    EXPECT_EQ(border(noMap, plainParams(2)).state, BorderState::noMap);
    std::atomic<bool> cancel{true};
    ForestBorder abandoned;
    LandUseLayers layers;
    buildForestBorder(m.set, m.ground, plainParams(2), abandoned, &cancel, &layers);
    EXPECT_EQ(abandoned.state, BorderState::abandoned);
    EXPECT_FALSE(abandoned.built);
    EXPECT_TRUE(abandoned.cover.empty());
}

TEST(ForestBorderTest, SeaTouchesTheEdgeAndRiversDoNot)
{
    const test::MapGround m = test::mapGround({"...~", ".~.~", "...~"}, 100, 1);
    const ForestBorder b = border(m, plainParams(1));
    ASSERT_TRUE(b.built);
    EXPECT_EQ(b.seaNodes, 3u);
    EXPECT_EQ(b.riverNodes, 1u);
    EXPECT_EQ(classAt(b, 3, 0), uint8_t(BorderClass::sea));
    EXPECT_EQ(classAt(b, 1, 1), uint8_t(BorderClass::river));
    EXPECT_EQ(classAt(b, 0, 0), uint8_t(BorderClass::other));
}

TEST(ForestBorderTest, AQuarterOfUrbanTexelsMakesANode)
{
    // Two nodes a cell over 8 x 8 texels: a node covers 16 texels; the 'U' cell's nodes are
    // all urban, the 'u' cell's first node has one urban texel of its 16.
    test::MapGround m = test::mapGround({"U.u."}, 100, 1, 8);
    // Four urban texels under the last cell's first node: a quarter.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 24; x < 26; ++x)
            m.ground.cover[y * 32 + x] = kCoverUrban;
    const ForestBorder b = border(m, plainParams(2));
    ASSERT_TRUE(b.built);
    EXPECT_EQ(classAt(b, 0, 0), uint8_t(BorderClass::road)); // made, with no structure to be a town
    EXPECT_EQ(classAt(b, 4, 0), uint8_t(BorderClass::other));
    EXPECT_EQ(classAt(b, 6, 0), uint8_t(BorderClass::road));
    EXPECT_EQ(b.roadNodes, 5u);
}

TEST(ForestBorderTest, UnitsAndDerivedDistances)
{
    // 40 m cells: the town radius a share of 0.34 derives is 211.76 m.
    const ForestBorder b = border(test::mapGround({"...."}, 40, 1), plainParams(8));
    EXPECT_NEAR(b.townRadius, 211.76f, 0.01f);
    EXPECT_TRUE(b.townRadiusDerived);
    EXPECT_FLOAT_EQ(b.params.townRadius, b.townRadius);
    const ForestBorder guessed = border(test::mapGround({"...."}, 100, 0), plainParams(8));
    EXPECT_TRUE(guessed.unitsGuessed);
    EXPECT_FLOAT_EQ(guessed.nodeMetres, 0.2028f * 100 / 8);
}

TEST(ForestBorderTest, WithNoBandTheCoverIsAStep)
{
    // 25 m between nodes; the coast keeps the forest 100 m off the sea in the last column.
    TerrainBorderParams p = plainParams(4);
    p.band = 0;
    p.coast = 100;
    const ForestBorder b = border(test::mapGround({"...~"}, 100, 1), p);
    ASSERT_TRUE(b.built);
    std::vector<uint8_t> row(b.cover.begin() + 16, b.cover.begin() + 32);
    // Nodes 12..15 are sea; nodes 8..11 lie 25 to 100 m from it.
    const std::vector<uint8_t> expected = {255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(row, expected);
    EXPECT_EQ(b.clearedNodes, 4u * 7);
    EXPECT_EQ(b.bufferNodes, 0u);
}

TEST(ForestBorderTest, AuthoredTownsReplaceTheDerivedOnesAndClearTheRoads)
{
    test::TempFolder folder;
    // Cells of 100 units at 1 m a unit; a town over the second cell and a road along the row.
    folder.write("landuse.txt", "town 100 0 200 0 200 100 100 100\nroad 10 0 40 400 40\n");
    test::MapGround m = test::mapGround({"...."}, 100, 1);
    m.set.folder = folder.root().string();
    TerrainBorderParams p = plainParams(4);
    p.overlay = true;
    LandUseLayers layers;
    const ForestBorder b = border(m, p, &layers);
    ASSERT_TRUE(b.built);
    EXPECT_TRUE(b.overlayRead && b.overlayTowns && b.overlayRoads);
    EXPECT_EQ(b.features, 2u);
    EXPECT_EQ(b.townNodes, 16u);
    EXPECT_EQ(classAt(b, 5, 1), uint8_t(BorderClass::town));
    EXPECT_EQ(classAt(b, 1, 1), uint8_t(BorderClass::road));
    EXPECT_EQ(classAt(b, 1, 2), uint8_t(BorderClass::other));
    EXPECT_EQ(b.roadNodes, 12u);            // the road's row of 16 less the town's 4
    EXPECT_EQ(b.townDistance[16 + 1], 75u); // three nodes of 25 m from the town
}

TEST(ForestBorderTest, NoTexelARoadReachesHoldsForestOrMeadow)
{
    // Texels and nodes of 25 m across a row of cells of 100 m; a road 20 m wide along z 47
    // marks the second row of nodes only, yet reaches 7 m into the third row of texels.
    test::TempFolder folder;
    folder.write("landuse.txt", "road 20 0 47 400 47\n");
    TerrainBorderParams p = plainParams(4);
    p.overlay = true;
    p.band = 0;
    p.road = 1;
    test::MapGround m = test::mapGround({"...."}, 100, 1);
    m.set.folder = folder.root().string();
    ForestBorder b;
    forestBorder(m.set, m.ground, p, b, nullptr, nullptr);
    ASSERT_TRUE(b.built);
    ASSERT_EQ(m.ground.forestAcross, 16u);
    EXPECT_TRUE(b.roadTexels.empty()) << "kept only while the meadow is made";
    const auto at = [&](uint32_t column, uint32_t row) { return size_t(row) * m.ground.forestAcross + column; };
    for (uint32_t column = 0; column < 16; ++column) {
        for (const uint32_t row : {1u, 2u}) {
            EXPECT_EQ(m.ground.forestMap[4 * at(column, row)], 0) << column << ", " << row;
            EXPECT_EQ(b.meadow[at(column, row)], 0) << column << ", " << row;
        }
        EXPECT_EQ(m.ground.forestMap[4 * at(column, 0)], 255) << "the forest beyond the road, " << column;
        EXPECT_EQ(m.ground.forestMap[4 * at(column, 3)], 255) << column;
    }
}

TEST(ForestBorderTest, TheForestMapTakesTheCover)
{
    // The sea's cells clear the forest map; the land keeps it where the cover is whole.
    TerrainBorderParams p = plainParams(4);
    p.band = 0;
    p.coast = 10;
    test::MapGround m = test::mapGround({"~...."}, 100, 1);
    ForestBorder b;
    forestBorder(m.set, m.ground, p, b, nullptr, nullptr);
    ASSERT_TRUE(b.built);
    EXPECT_TRUE(b.cover.empty());
    EXPECT_TRUE(b.townMeadow.empty());
    EXPECT_EQ(b.meadowAcross, 20u);
    EXPECT_EQ(m.ground.forestMap[4 * 0], 0);    // sea
    EXPECT_EQ(m.ground.forestMap[4 * 19], 255); // far land
    EXPECT_EQ(b.meadow[19], 0);                 // nothing cleared it
    EXPECT_EQ(b.meadowTexels, 0u);
}

} // namespace
} // namespace qv
