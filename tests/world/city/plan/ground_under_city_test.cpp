#include "world/city/plan/city_queries.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/ground_under_city.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv {
namespace {

// Appends a triangle of three vertices at these x, y, z, marks 0.
void addTriangle(TerrainGround& ground, std::initializer_list<std::array<float, 3>> corners)
{
    for (const auto& c : corners) {
        const float v[12] = {c[0], c[1], c[2], 0, 0, 0, 0, 0, 0, 0, 0, 0};
        ground.buildingVertices.insert(ground.buildingVertices.end(), v, v + 12);
    }
}

float markOf(const TerrainGround& ground, size_t triangle)
{
    return ground.buildingVertices[triangle * 36 + 11];
}

// Title kind 1 with a tower (style 1) 20 wide and 10 deep at the origin, a tower of height 0,
// and a square footprint mesh 40 across round (100, 0), 30 high; base -2.
CitySet coveringCity()
{
    CitySet city;
    city.units = 1;
    city.styles = {{0, "house", kArchHouse, 3, 1, 1, 1, 1}, {1, "tower", kArchTower, 3, 1, 1, 1, 1}};
    CityKind kind;
    kind.kindNumber = 1;
    kind.base = -2;
    kind.buildingCount = 2;
    kind.meshCount = 1;
    city.kinds = {kind};
    city.buildings = {{0, 0, 10, 5, 1, 0, 0, 1, {}, 50}, {200, 0, 10, 5, 1, 0, 0, 1, {}, 0}};
    city.meshes = {{0, 4, 30}};
    city.meshPoints = {80, -20, 120, -20, 120, 20, 80, 20};
    city.kindMap = {-1, 0};
    return city;
}

TEST(GroundUnderCityTest, TowersAndMeshesCoverTheTitlesGeometry)
{
    TerrainGround ground;
    // Inside the tower but for 12 units of margin; just past the margin; under the zero-height
    // tower; inside the mesh; inside the mesh but 39 above the base; already marked.
    addTriangle(ground, {{-22, -10, 0}, {22, -10, 0}, {0, -10, 17}});
    addTriangle(ground, {{-22.01f, -10, 0}, {22, -10, 0}, {0, -10, 17}});
    addTriangle(ground, {{195, -10, 0}, {205, -10, 0}, {200, -10, 3}});
    addTriangle(ground, {{90, -10, 0}, {110, -10, 0}, {100, -10, 31.9f}});
    addTriangle(ground, {{90, -41, 0}, {110, -10, 0}, {100, -10, 10}});
    addTriangle(ground, {{0, -10, 0}, {1, -10, 0}, {0, -10, 1}});
    ground.buildingVertices[5 * 36 + 11] = 2;
    ground.buildingRanges = {{0, 18}};
    coveringCity().markCoveredGeometry(ground);
    EXPECT_EQ(markOf(ground, 0), 2);
    EXPECT_EQ(markOf(ground, 1), 0);
    EXPECT_EQ(markOf(ground, 2), 0);
    EXPECT_EQ(markOf(ground, 3), 3);
    EXPECT_EQ(markOf(ground, 4), 0);
    EXPECT_EQ(ground.buildingVertices[5 * 36 + 12 + 11], 0) << "a marked triangle is passed over";

    EXPECT_TRUE(pointInPolygonOrNear(coveringCity().meshPoints.data(), 4, 100, 0, 0));
    EXPECT_TRUE(pointInPolygonOrNear(coveringCity().meshPoints.data(), 4, 132, 0, 12));
    EXPECT_FALSE(pointInPolygonOrNear(coveringCity().meshPoints.data(), 4, 132.5f, 0, 12));
}

TEST(GroundUnderCityTest, ReplacedKindsAreFlattened)
{
    TerrainSet terrain;
    terrain.grid_width = 2;
    terrain.grid_height = 1;
    terrain.cell = 10;
    terrain.units = 1;
    terrain.map = {1, 0};
    TerrainGround ground;
    ground.heightsPerCell = 1;
    ground.heightsAcross = 3;
    ground.heightsDown = 2;
    // Heights 0.5 a step: 3 m (exactly 1 m above the base -2, so kept), 4 m and 5 m (lowered),
    // and the second cell's far column left alone.
    ground.heights = {6, 8, 10, 6, 10, 10};
    ground.heightStep = 0.5f;
    addTriangle(ground, {{0, -4.9f, 0}, {1, -4, 0}, {0, -4, 1}});
    addTriangle(ground, {{0, -5.1f, 0}, {1, -4, 0}, {0, -4, 1}});
    ground.buildingRanges = {{0, 6}};
    CitySet city = coveringCity();
    uint32_t faces = 9, nodes = 9;
    flattenReplacedKinds(terrain, ground, city, faces, nodes);
    EXPECT_EQ(faces + nodes, 0u) << "nothing replaced";
    city.replaced = {0, 1};
    flattenReplacedKinds(terrain, ground, city, faces, nodes);
    EXPECT_EQ(faces, 1u);
    EXPECT_EQ(markOf(ground, 0), 0);
    EXPECT_EQ(markOf(ground, 1), 2);
    EXPECT_EQ(nodes, 2u);
    EXPECT_EQ(ground.heights, (std::vector<uint16_t>{6, 4, 10, 6, 4, 10}));
}

TEST(GroundUnderCityTest, KindsPlantTheirTrees)
{
    CitySet city;
    CityKind three;
    three.kindNumber = 1;
    three.treeCount = 3;
    CityKind one;
    one.kindNumber = 2;
    one.firstTree = 3;
    one.treeCount = 1;
    CityKind forested = one;
    forested.kindNumber = 3;
    city.kinds = {three, one, forested};
    city.trees = {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}};
    TerrainGround ground;
    ground.placements = {{0, 0, 0, 0}};
    ground.placementRanges = {{0, 0}, {0, 0}, {0, 1}};
    ground.placementKinds.assign(3, {0, 0, 0, 0});
    city.plantCityTrees(ground);
    EXPECT_EQ(ground.placementRanges[0], (std::array<uint32_t, 2>{1, 3}));
    EXPECT_EQ(ground.placementRanges[1], (std::array<uint32_t, 2>{4, 1}));
    EXPECT_EQ(ground.placementRanges[2], (std::array<uint32_t, 2>{0, 1})) << "the forest's range stays";
    EXPECT_EQ(ground.placements[4], (std::array<float, 4>{7, 0, 8, 0})) << "one tree is not shuffled";
    std::vector<float> indexes;
    for (int k = 1; k <= 3; ++k)
        indexes.push_back(ground.placements[size_t(k)][1]);
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(ground.placementKinds[0][1], 3);
    EXPECT_EQ(ground.kindsWithPlacements, 2u);
    EXPECT_EQ(ground.mostPlacements, 3);
    EXPECT_EQ(ground.placementCount, 5u);
}

TEST(CityQueriesTest, DecksSurfacesAndPaths)
{
    TerrainSet terrain;
    terrain.grid_width = 2;
    terrain.grid_height = 2;
    terrain.cell = 100;
    terrain.map = {1, 0, 0, 0};
    TerrainKind kind;
    kind.vertices = {{-50, -5, -50}, {50, -5, -50}, {-50, -5, 50}, {50, -5, 50}, {0, 30, 0}};
    TerrainQuad flat;
    flat.corners = {0, 1, 2, 3};
    flat.raise = kRaiseRaised;
    kind.quads = {flat};
    terrain.kinds = {kind};
    CitySet city;
    CityKind cityKind;
    cityKind.roadCount = 2;
    city.kinds = {cityKind};
    city.kindMap = {-1, 0};
    CityRoad deck;
    deck.deck = 1;
    deck.x0 = -40;
    deck.x1 = 40;
    deck.y0 = -10;
    deck.y1 = -20;
    CityRoad street = deck;
    street.deck = 0;
    street.y0 = street.y1 = -99;
    city.roads = {deck, street};
    const PointQuery decks = deckHeight(terrain, city, 1);
    EXPECT_FLOAT_EQ(decks(50, 53.9f), -15);
    EXPECT_EQ(decks(50, 54.1f), 1e30f) << "a deck of width 0 reaches 4 units";
    EXPECT_EQ(decks(150, 50), 1e30f);
    EXPECT_EQ(decks(-1, 50), 1e30f) << "off the map";

    int called = 0;
    const PointAction outside = outsideDecks(decks, terrain, [&](float, float) { ++called; });
    outside(50, 50);  // on the deck
    outside(50, 90);  // on the title's large flat face
    outside(150, 50); // a cell without a kind
    outside(-5, 0);   // off the map
    EXPECT_EQ(called, 2);
    const PointQuery lowest = titleLowestNear(terrain, 1);
    EXPECT_EQ(lowest(50, 50), 30);
    // A point on a cell's left edge belongs to that cell.
    EXPECT_EQ(lowest(99.99f, 50), 30);
    EXPECT_EQ(lowest(100, 50), 1e30f);
    EXPECT_EQ(lowest(150, 150), 1e30f);
    const PointQuery surface = surfaceInCells(terrain, {0});
    EXPECT_EQ(surface(50, 50), -5);
    EXPECT_EQ(surfaceInCells(terrain, {1})(50, 50), 1e30f);

    const PointQuery flatGround = [](float, float) { return 7.0f; };
    EXPECT_EQ(pathHeight(flatGround, {0, 0, 1})(5, 5), 7) << "a path of one point";
    EXPECT_FLOAT_EQ(pathHeight(flatGround, {0, 0, 1, 10, 0, 3, 10, 10, 5})(5, -1), 2);
    EXPECT_THROW(pathHeight(PointQuery(), {})(0, 0), std::bad_function_call);
}

} // namespace
} // namespace qv
