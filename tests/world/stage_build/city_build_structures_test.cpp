#include "world/stage_build/city_build.h"

#include "world/city/plan/city_set.h"
#include "world/city/plan/stadium_shape.h"
#include "world/city/structures/city_struct_result.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Four cells of 100 units in a row over flat ground at height 0.
struct FlatGround {
    TerrainSet terrain;
    TerrainGround ground;
    CitySet city;
    CityDesignResult design;
    CityStructResult result;

    FlatGround()
    {
        terrain.grid_width = 4;
        terrain.grid_height = 1;
        terrain.cell = 100;
        terrain.units = 1;
        terrain.map.assign(4, 0);
        ground.heightsPerCell = 2;
        ground.heightsAcross = 9;
        ground.heightsDown = 3;
        ground.heights.assign(27, 0);
        city.units = 1;
        design.designed = true;
    }
    void build() { CityBuild::cityStructures(terrain, ground, city, design, result); }
};

DesignLine lineAlongX(float length)
{
    DesignLine line;
    line.points = {0, 50, -1, length, 50, -1};
    line.length = length;
    return line;
}

TEST(CityStructures, NothingWithoutADesign)
{
    FlatGround g;
    g.design.designed = false;
    g.design.designLines = {lineAlongX(300)};
    g.result.facesDropped = 9;
    g.build();
    EXPECT_FALSE(g.result.built);
    EXPECT_EQ(g.result.facesDropped, 0u) << "the result is reset";
    EXPECT_EQ(g.result.seconds, 0);
    EXPECT_TRUE(g.result.mesh.vertices.empty());
}

TEST(CityStructures, StadiumsOnlyAndTheCitysUnits)
{
    FlatGround g;
    StadiumSite site;
    site.x = 200;
    site.z = 100;
    site.seed = 0.25f;
    g.design.stadiums = {site};
    g.build();
    EXPECT_TRUE(g.result.built);
    EXPECT_GT(g.result.seconds, 0);
    EXPECT_EQ(g.result.stadiums.stadiums, 1u);
    EXPECT_EQ(g.result.stadiums.triangles, g.result.mesh.triangleCount());
    EXPECT_EQ(g.result.motorway, CityMotorwayStats{});
    EXPECT_EQ(g.result.designedLines, 0u);

    // With no metres a unit of the terrain's, the city's serve: half the size at 2 m a unit.
    FlatGround half;
    half.terrain.units = 0;
    half.city.units = 2;
    half.design.stadiums = {site};
    half.build();
    ASSERT_EQ(half.result.mesh.vertices.size(), g.result.mesh.vertices.size());
    EXPECT_FLOAT_EQ(half.result.mesh.vertices[0], g.result.mesh.vertices[0] / 2);
    EXPECT_FLOAT_EQ(half.result.mesh.vertices[2], g.result.mesh.vertices[2] / 2);

    FlatGround none;
    none.build();
    EXPECT_FALSE(none.result.built) << "nothing was built";
    EXPECT_GT(none.result.seconds, 0);
}

TEST(CityStructures, LinesCountedAndTheStepsTriangles)
{
    FlatGround g;
    DesignLine point;
    point.points = {10, 50, 0};
    point.length = 500;
    g.design.designLines = {lineAlongX(300), point};
    StadiumSite site;
    site.x = 200;
    site.z = -400;
    g.design.stadiums = {site};
    g.build();
    EXPECT_TRUE(g.result.built);
    EXPECT_EQ(g.result.designedLines, 2u) << "a line of one point is counted";
    EXPECT_FLOAT_EQ(g.result.designedKm, 0.8f);
    EXPECT_EQ(g.result.motorway.lines, 1u) << "but not built";
    const CityMotorwayStats& m = g.result.motorway;
    EXPECT_GT(m.roadTriangles, g.result.stadiums.triangles) << "the stadiums' triangles come first";
    EXPECT_EQ(m.roadTriangles + m.slipRoadTriangles + m.streetBridgeTriangles, g.result.mesh.triangleCount());
    EXPECT_EQ(m.triangles, g.result.mesh.triangleCount());
}

TEST(CitySuspensions, FreeStandingAndCarriedBridges)
{
    FlatGround g;
    g.city.suspensions = {{0, 50, 300, 50}, {5}};
    // A tower, a block of no height and a crane yard beside the span on the title's kind 2.
    g.terrain.map = {0, 2, 0, 0};
    g.city.kindMap = {-1, -1, 0};
    CityKind kind;
    kind.buildingCount = 3;
    g.city.kinds = {kind};
    g.city.styles.resize(3);
    g.city.styles[0].arch = kArchTower;
    g.city.styles[1].arch = kArchBlock;
    g.city.styles[2].arch = kArchContainers;
    CityBuilding tower;
    tower.halfWidth = tower.halfDepth = 5;
    tower.height = 50;
    CityBuilding flat = tower;
    flat.style = 1;
    flat.height = 0;
    CityBuilding yard = tower;
    yard.style = 2;
    g.city.buildings = {tower, flat, yard};
    const StructGroundY ground = [](float, float) { return 0.0f; };
    CityBuild::citySuspensions(g.terrain, g.ground, g.city, ground, {}, g.result);
    const CityStructResult& r = g.result;
    EXPECT_EQ(r.suspensionBridges, 1u) << "a list of one number builds nothing";
    EXPECT_EQ(r.towersBuilt, 2u);
    EXPECT_FLOAT_EQ(r.mainSpan, 300);
    // 15 cable segments a side over 300 m, hangers from the 14 inner points.
    EXPECT_EQ(r.hangers, 28u);
    EXPECT_EQ(r.boxesDropped, 1u);
    EXPECT_EQ(g.city.buildings[0].halfWidth, 0);
    EXPECT_EQ(g.city.buildings[1].halfWidth, 5);
    EXPECT_EQ(g.city.buildings[2].halfWidth, 5);
    // Towers 2 x 5 beams, cables 2 x 15, hangers 28, stays 2 x 2 x 8 beams of 8 triangles,
    // and 4 anchor blocks of five quads.
    EXPECT_EQ(r.mesh.triangleCount(), (10u + 30u + 28u + 32u) * 8u + 4u * 10u);
    EXPECT_EQ(r.motorway.triangles, r.mesh.triangleCount());

    // Over a design line with suspension points: the line's deck, its faces taken off the
    // crossed cells, and a title tower standing in for a new one at the first point.
    FlatGround c;
    c.city.suspensions = {{0, 50, 300, 50}};
    c.terrain.map = {1, 3, 0, 0};
    TerrainKind high;
    high.vertices = {{0, -200, 0}};
    c.terrain.kinds = {high, TerrainKind(), TerrainKind()};
    c.ground.buildingRanges = {{0, 0}, {0, 0}, {0, 6}};
    c.ground.buildingVertices.assign(6 * 12, 0);
    DesignLine line = lineAlongX(300);
    line.points = {0, 50, -20, 300, 50, -20};
    line.pointFlags = {2, 2};
    CityBuild::citySuspensions(c.terrain, c.ground, c.city, ground, {line}, c.result);
    EXPECT_EQ(c.result.deckFacesDropped, 2u);
    EXPECT_EQ(c.ground.buildingVertices[11], 2);
    EXPECT_EQ(c.result.towersBuilt, 1u) << "the title's tower at the first point";
    EXPECT_EQ(c.result.saddles, 0u);
    EXPECT_GT(c.result.hangers, 0u);
}

} // namespace
} // namespace qv
