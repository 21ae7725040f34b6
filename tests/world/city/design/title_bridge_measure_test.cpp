#include "designer_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

using test::kFullChannel;
using test::titleFace;

// A row of terrain cells of 100 units at 1 m a unit. Tile kind 1 is the title's bridge: two
// long level deck faces 3 units apart in height (tops at 30 and 27) and a red textured side.
// Tile kind 2 stands past its end: a pylon face 4 units long, 15 units beside the axis, rising
// to 60, a green one to 70 (both tall over a deck top of 30) and a low blue face. The city
// names kind 1 as a bridge kind and kind 2 as a plain one.
struct BridgeFixture : test::DesignerFixture {
    BridgeFixture(std::vector<uint16_t> map)
    {
        test::paintTitlePages(terrain);
        terrain.grid_width = uint32_t(map.size());
        terrain.grid_height = 1;
        terrain.cell = 100;
        terrain.map = std::move(map);
        TerrainKind bridge;
        bridge.vertices = {{-50, -30, -10}, {50, -30, -10}, {-50, -30, 10}, {50, -30, 10},
                           {-50, -27, -10}, {50, -27, -10}, {-50, -27, 10}, {50, -27, 10}};
        bridge.quads = {titleFace(0, 3, 0, kRaiseRaised), titleFace(4, 3, 0, kRaiseRaised), titleFace(0, 3, 0)};
        TerrainKind pylon;
        pylon.vertices = {{-2, -30, 15}, {2, -30, 15}, {-2, -60, 15},  {2, -60, 15},  {-1, -30, 20},  {1, -30, 20},
                          {-1, -70, 20}, {1, -70, 20}, {-50, -30, 40}, {50, -30, 40}, {-50, -31, 45}, {50, -31, 45}};
        pylon.quads = {titleFace(0, 3, 9), titleFace(4, 3, 9), titleFace(8, 3, 2)};
        terrain.kinds = {bridge, pylon};
        city.kindMap = {-1, 0, 1};
        city.kinds.resize(2);
        city.kinds[0].bridge = 1;
        designer.units = 1;
    }

    WaterCrossing measure(int32_t column, float halfWidth = 10)
    {
        TitleBridgeCell cell;
        cell.column = column;
        cell.code = terrain.map[size_t(column)];
        cell.deckTop = 30;
        cell.halfWidth = halfWidth;
        WaterCrossing out;
        return designer.measureTitleBridge(out, cell);
    }
};

TEST(TitleBridgeMeasureTest, TheTitlesBridgeGivesItsMeasures)
{
    BridgeFixture f({1, 1, 1, 2, 0});
    const WaterCrossing c = f.measure(1);
    EXPECT_TRUE(c.deckFromTitle);
    EXPECT_EQ(c.deckDepth, 3);
    EXPECT_EQ(c.titleSpan, 300);
    EXPECT_TRUE(c.hasPylons);
    EXPECT_EQ(c.pylonHeight, 40);
    EXPECT_EQ(c.pylonWidth, 2); // the narrower tall face
    EXPECT_EQ(c.pylonOffset, 5);
    EXPECT_EQ(c.deckColour, (std::array<float, 3>{kFullChannel, 0, 0}));
    EXPECT_EQ(c.pylonColour, (std::array<float, 3>{0, kFullChannel, 0}));
    EXPECT_EQ(c.sideColour, (std::array<float, 3>{0, 0, kFullChannel}));
    EXPECT_EQ(c.start, 0);
    EXPECT_EQ(c.end, 0);
    // A pylon inside the deck's half width stands at its edge.
    EXPECT_EQ(f.measure(1, 20).pylonOffset, 0);
}

TEST(TitleBridgeMeasureTest, WhatTheTitleCannotGiveKeepsItsDefault)
{
    // No cell past the bridge's end: no pylons, grey sides.
    BridgeFixture open({1, 1, 0});
    const WaterCrossing c = open.measure(0);
    EXPECT_EQ(c.titleSpan, 200);
    EXPECT_FALSE(c.hasPylons);
    EXPECT_EQ(c.pylonWidth, 4);
    EXPECT_EQ(c.pylonOffset, 2);
    EXPECT_EQ(c.pylonHeight, 20);
    EXPECT_EQ(c.sideColour, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));

    // Deck faces too short or too steep give no girder; pylons all low give no pylons.
    BridgeFixture flat({1, 2});
    for (auto& v : flat.terrain.kinds[0].vertices)
        v[0] = int16_t(v[0] / 2);
    for (auto& v : flat.terrain.kinds[1].vertices)
        v[1] = int16_t(std::max<int>(v[1], -40));
    const WaterCrossing low = flat.measure(0);
    EXPECT_FALSE(low.deckFromTitle);
    EXPECT_EQ(low.deckDepth, 4);
    EXPECT_FALSE(low.hasPylons);
    // The sides take every face of the pylon cell, green and blue, now all low.
    EXPECT_EQ(low.sideColour[0], 0);
    EXPECT_GT(low.sideColour[1], 0);
    EXPECT_GT(low.sideColour[2], 0);
    EXPECT_EQ(low.titleSpan, 100);

    // A bridge of more than 64 cells either way is counted as 64.
    BridgeFixture wide(std::vector<uint16_t>(150, 1));
    EXPECT_EQ(wide.measure(70).titleSpan, (64 + 64 + 1) * 100);
}

} // namespace
} // namespace qv
