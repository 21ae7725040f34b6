#include "designer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

// A 3 x 2 terrain of 100-unit cells whose first cell is (2, 1) of the title's world, at 2 m a
// unit. Tile kind 1 holds one quad over x, z in -20..20 whose top stands at y -10; kind 2 is
// flat at y 0. The city names kind 1 (city kind 0, base 0) and kind 2 (city kind 1, base 0).
struct CorridorFixture : test::DesignerFixture {
    CorridorFixture()
    {
        terrain.grid_width = 3;
        terrain.grid_height = 2;
        terrain.cell = 100;
        terrain.origin_x = 2;
        terrain.origin_z = 1;
        terrain.map = {1, 2, 0, 1 | 0xFE00, 7, 2};
        TerrainKind raised;
        raised.vertices = {{-20, -10, -20}, {20, -10, -20}, {-20, 0, 20}, {20, 0, 20}};
        TerrainQuad quad;
        quad.corners = {0, 1, 2, 3};
        raised.quads = {quad};
        TerrainKind flat = raised;
        for (auto& v : flat.vertices)
            v[1] = 0;
        terrain.kinds = {raised, flat};
        city.kindMap = {-1, 0, 1, -1, -1, -1, -1};
        CityKind kind;
        kind.kindNumber = 1;
        city.kinds = {kind, kind};
        city.kinds[1].kindNumber = 2;
        designer.units = 2;
    }

    // Metres of the point (lx, lz) of the tile at terrain cell (column, row).
    static float metresX(int column, float lx) { return ((float(column) + 2 + 0.5f) * 100 + lx) * 2; }
    static float metresZ(int row, float lz) { return ((float(row) + 1 + 0.5f) * 100 + lz) * 2; }
};

TEST(CityKindAtTest, KindsOfTerrainCells)
{
    CorridorFixture f;
    struct Case {
        int32_t column, row, kind;
    };
    const std::vector<Case> cases = {
        {0, 0, 0},  {1, 0, 1},   {2, 0, -1}, // kind number 0
        {0, 1, 0},                           // high bits of the map word are not the kind
        {1, 1, -1},                          // beyond the city's table
        {2, 1, 1},  {-1, 0, -1}, {0, -1, -1}, {3, 0, -1}, {0, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.designer.cityKindAt(c.column, c.row), c.kind) << c.column << " " << c.row;
    f.city.kindMap[2] = -1;
    EXPECT_EQ(f.designer.cityKindAt(1, 0), -1);
}

TEST(CorridorCheckTest, FacesAndTowersBlockTheCorridor)
{
    CorridorFixture f;
    CorridorCheck check{f.designer, {}};
    struct Case {
        const char* name;
        float x, z;
        bool blocked;
    };
    // The raised quad rises (0 - -10) x 2 = 20 m above the base, over 1.5 m.
    const std::vector<Case> cases = {
        {"over the raised quad", CorridorFixture::metresX(0, 0), CorridorFixture::metresZ(0, 0), true},
        {"on its edge", CorridorFixture::metresX(0, 20), CorridorFixture::metresZ(0, -20), true},
        {"beside it", CorridorFixture::metresX(0, 21), CorridorFixture::metresZ(0, 0), false},
        {"over the flat kind", CorridorFixture::metresX(1, 0), CorridorFixture::metresZ(0, 0), false},
        {"on kind number 0", CorridorFixture::metresX(2, 0), CorridorFixture::metresZ(0, 0), false},
        {"off the map", CorridorFixture::metresX(-1, 0), CorridorFixture::metresZ(0, 0), false},
        {"no number", std::nanf(""), 0, false},
        {"far", 1e30f, 1e30f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check.blocked(c.x, c.z), c.blocked) << c.name;

    // A deck of the title's motorway on the cell lifts the threshold to 25 m.
    CityRoad deck;
    deck.deck = 1;
    deck.width = 30;
    f.city.roads = {deck};
    f.city.kinds[0].roadCount = 1;
    f.city.motorwayWidths = {30.05f};
    EXPECT_FALSE(check.blocked(CorridorFixture::metresX(0, 0), CorridorFixture::metresZ(0, 0)));
    f.city.kinds[0].base = 3; // now 26 m
    EXPECT_TRUE(check.blocked(CorridorFixture::metresX(0, 0), CorridorFixture::metresZ(0, 0)));

    // A kept tower blocks within its half extents plus the tower margin (8 m).
    TitleTower tower;
    tower.x = CorridorFixture::metresX(1, 0);
    tower.z = CorridorFixture::metresZ(0, 0);
    tower.halfAlong = 10;
    tower.halfAcross = 4;
    tower.dirX = 0;
    tower.dirZ = 1;
    check.towers = {tower};
    EXPECT_TRUE(check.blocked(tower.x + 12, tower.z + 18));
    EXPECT_FALSE(check.blocked(tower.x + 12.1f, tower.z));
    EXPECT_FALSE(check.blocked(tower.x, tower.z + 18.1f));
    // Not off the map, even inside a tower.
    check.towers[0].x = CorridorFixture::metresX(-1, 0);
    EXPECT_FALSE(check.blocked(check.towers[0].x, tower.z));
}

} // namespace
} // namespace qv
