#include "world/city/structures/ground_edits.h"

#include "world/city/plan/city_set.h"
#include "world/city/structures/city_struct_result.h"
#include "world/city/structures/motorway_bins.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

// Three cells of 100 units (a metre a unit) in a row, the title's kind 1 (a water model with
// a motorway deck) on the first two; the motorway's axis runs along z = 10 at y = -10.
struct Corridor {
    TerrainSet terrain;
    TerrainGround ground;
    CitySet city;
    MotorwayBins bins;
    CityStructResult result;
    float halfWidth = 20;

    Corridor()
    {
        terrain.grid_width = 3;
        terrain.grid_height = 1;
        terrain.cell = 100;
        terrain.units = 1;
        terrain.map = {1, 1, 0};
        TerrainKind water;
        water.vertices = {{-50, 0, -50}, {50, 0, -50}, {-50, 0, 50}, {50, 0, 50}};
        TerrainQuad quad;
        quad.corners = {0, 1, 2, 3};
        quad.cover = kCoverWater;
        water.quads = {quad};
        terrain.kinds = {water};

        ground.heightsPerCell = 4;
        ground.heightsAcross = 13;
        ground.heightsDown = 5;
        ground.heightStep = 0.01f;
        ground.heights.assign(13 * 5, 2000); // 20 units up
        ground.texelsPerCell = 2;
        ground.texelsAcross = 6;
        ground.texelsDown = 2;
        ground.cover.assign(12, kCoverVegetation);

        city.motorwayWidths = {24};
        CityKind kind;
        kind.kindNumber = 1;
        kind.roadCount = 1;
        city.kinds = {kind};
        city.kindMap = {-1, 0};
        CityRoad deck;
        deck.width = 24;
        deck.deck = 1;
        deck.x0 = -50;
        deck.x1 = 50;
        deck.y0 = deck.y1 = -10;
        city.roads = {deck};

        bins.axis.assign(3, {AxisEntry{0, 10, 300, 10, -10, -10}});
        bins.footprint.assign(3, {FootprintEntry{0, 10, 300, 10, -10, -10, 10, 0}});
    }

    void edit() { editGroundUnderMotorway(terrain, ground, city, bins, 1, halfWidth, result); }
    uint16_t& node(size_t column, size_t row) { return ground.heights[row * 13 + column]; }
    // A small triangle of the title's model at local (0, z), all at y.
    void addFace(float z, float y, float mark = 0)
    {
        for (const auto& corner : {std::array<float, 2>{0, z}, {1, z}, {0, z + 1}}) {
            const float v[12] = {corner[0], y, corner[1], 0, 0, 0, 0, 0, 0, 0, 0, mark};
            ground.buildingVertices.insert(ground.buildingVertices.end(), v, v + 12);
        }
        ground.buildingRanges = {{0, uint32_t(ground.buildingVertices.size() / 12)}};
    }
    float mark(size_t face) const { return ground.buildingVertices[face * 36 + 11]; }
};

TEST(GroundEdits, TitleFacesOnTheReplacedDeck)
{
    Corridor c;
    c.addFace(55, 0);      // ground, 55 m from the deck road: hidden
    c.addFace(55, -5);     // raised, far from the axis: kept
    c.addFace(-45, -5);    // raised, 5 m from the axis: hidden
    c.addFace(0, -17);     // 7 m above the deck's top: kept
    c.addFace(55, 0, 2.0); // hidden before: not counted again
    c.edit();
    EXPECT_EQ(c.result.facesDropped, 2u) << "the model of two cells is examined once";
    EXPECT_EQ(c.mark(0), 2);
    EXPECT_EQ(c.mark(1), 0);
    EXPECT_EQ(c.mark(2), 2);
    EXPECT_EQ(c.mark(3), 0);

    Corridor other; // no deck of a motorway width
    other.city.motorwayWidths = {30};
    other.addFace(55, 0);
    other.edit();
    EXPECT_EQ(other.result.facesDropped, 0u);
}

TEST(GroundEdits, LevellingAndKeepingUnderTheRoad)
{
    Corridor c;
    c.node(2, 2) = 3000; // 30 up, 40 m from the axis: levelled to the sides' 20
    c.node(6, 2) = 2100; // within 2 m of its target: left
    c.edit();
    EXPECT_EQ(c.result.nodesLevelled, 1u);
    EXPECT_NEAR(c.node(2, 2), 2000, 1);
    EXPECT_EQ(c.node(6, 2), 2100);
    // The rows at 0 and 25 lie within the road's 10 m and a node spacing: kept 0.35 m under
    // its surface (10 up), each node once although the cells share their edges.
    EXPECT_EQ(c.result.nodesKeptUnder, 26u);
    EXPECT_NEAR(c.node(5, 1), 965, 1);
    EXPECT_EQ(c.node(5, 2), 2000);

    Corridor wet; // both sides at the water's level + 1: nothing levelled
    wet.ground.seaLevel = 25;
    wet.node(2, 2) = 3000;
    wet.edit();
    EXPECT_EQ(wet.result.nodesLevelled, 0u);

    Corridor shore; // a node on a water texel of the cover is not levelled
    shore.ground.cover[7] = kCoverWater;
    shore.node(2, 2) = 3000;
    shore.edit();
    EXPECT_EQ(shore.result.nodesLevelled, 0u);
    EXPECT_EQ(shore.node(2, 2), 3000);

    Corridor raised; // a road more than 1 m above the ground leaves it alone
    for (auto& bin : raised.bins.footprint)
        bin[0].y0 = bin[0].y1 = -30;
    raised.edit();
    EXPECT_EQ(raised.result.nodesKeptUnder, 0u);

    Corridor close; // 0.2 m under the road: lowered to 0.35 m under it
    close.ground.heights.assign(13 * 5, 980);
    close.edit();
    EXPECT_NEAR(close.node(5, 1), 965, 1);
}

TEST(GroundEdits, CoverUnderTheMotorwayAndItsBridges)
{
    Corridor c;
    c.ground.cover[0] = kCoverWater;
    c.ground.cover[1] = kCoverUrban; // as the texels under the motorway read
    c.edit();
    EXPECT_EQ(c.result.texelsUnder, 4u) << "the first row's other texels, 15 m from the axis";
    // The water model's cells give their texels within the half width back to the water,
    // the marked ones among them.
    EXPECT_EQ(c.result.waterTexels, 3u);
    EXPECT_EQ(c.ground.cover, (std::vector<uint8_t>{1, 1, 1, 1, 3, 3, 2, 2, 2, 2, 2, 2}));
}

TEST(GroundEdits, TowersInTheCorridorAndDeckVehicles)
{
    Corridor c;
    c.city.styles.resize(2);
    c.city.styles[0].arch = kArchTower;
    c.city.styles[1].arch = kArchBlock;
    CityBuilding tower;
    tower.z = -30;
    tower.halfWidth = tower.halfDepth = 5;
    tower.height = 30;
    CityBuilding tall = tower;
    tall.height = 31;
    CityBuilding block = tower;
    block.style = 1;
    block.height = 0;
    c.city.buildings = {tower, tall, block};
    c.city.kinds[0].buildingCount = 3;
    CityVehicle onAxis;
    onAxis.z = -40;
    onAxis.dirX = 1;
    onAxis.length = 4;
    onAxis.mode = 2;
    CityVehicle outside = onAxis;
    outside.z = 0;
    outside.dirX = 0;
    outside.dirZ = 1;
    outside.length = 200;
    CityVehicle lane = onAxis;
    lane.mode = 1;
    c.city.vehicles = {onAxis, outside, lane};
    c.city.kinds[0].vehicleCount = 3;
    c.city.kinds[0].vehiclesOnDecks = 3;
    c.edit();
    EXPECT_EQ(c.result.boxesDropped, 2u) << "counted again from the second cell";
    EXPECT_EQ(c.city.buildings[0].halfWidth, 0);
    EXPECT_EQ(c.city.buildings[1].halfWidth, 5);
    EXPECT_EQ(c.city.buildings[2].halfWidth, 5);

    takeUpDeckVehicles(c.terrain, c.city, c.bins, 1, c.result);
    EXPECT_EQ(c.result.vehiclesTakenUp, 1u);
    EXPECT_EQ(c.city.vehicles[0].yStart, -10);
    EXPECT_EQ(c.city.vehicles[0].yEnd, -10);
    EXPECT_EQ(c.city.vehicles[1].yStart, 0) << "its front lies off the grid";
    EXPECT_EQ(c.city.vehicles[2].yStart, 0);
}

TEST(GroundEdits, WaterFraction)
{
    TerrainKind model;
    EXPECT_EQ(titleModelWaterFraction(model), 0);
    model.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 10}, {30, 0, 0}, {30, 0, 10}};
    TerrainQuad wet;
    wet.corners = {0, 1, 2, 3};
    wet.cover = kCoverWater;
    TerrainQuad dry;
    dry.corners = {1, 4, 3, 5};
    model.quads = {wet, dry};
    EXPECT_FLOAT_EQ(titleModelWaterFraction(model), 100.0f / 300.0f);
}

} // namespace
} // namespace qv
