#include "world/city/plan/city_set.h"
#include "world/city/plan/urban_edge.h"
#include "world/terrain/forest_border.h"
#include "world/terrain/ground_meadow.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

// A 10 x 10 terrain of 8-unit cells at 100 m a unit, the city on the inner 8 x 8 cells but
// for a pocket at (5, 5); the meadow grid one texel a unit (100 m a texel); the cover grid
// one texel a cell and a column short, so cells of column 9 lie off it; site weights full
// but for cell (0, 4), which has none.
struct EdgeFixture {
    TerrainSet terrain;
    TerrainGround ground;
    ForestBorder landUse;
    CitySet city;
    GroundMeadow meadow;

    EdgeFixture()
    {
        terrain.grid_width = terrain.grid_height = 10;
        terrain.cell = 8;
        terrain.units = 100;
        terrain.map.assign(100, 0);
        for (uint32_t j = 1; j < 9; ++j)
            for (uint32_t i = 1; i < 9; ++i)
                terrain.map[j * 10 + i] = 1;
        terrain.map[5 * 10 + 5] = 0;
        ground.texelsPerCell = 1;
        ground.texelsAcross = 9;
        ground.texelsDown = 10;
        ground.cover.assign(90, kCoverBare);
        ground.forestTexelsPerCell = 1;
        ground.forestAcross = ground.forestDown = 10;
        landUse.meadow.assign(100, 255);
        landUse.meadow[4 * 10 + 0] = 0;
        landUse.townDistance = {1, 2, 3};
        city.kindMap = {-1, 0};
        meadow.zoneTexelsPerUnit = 1;
        meadow.zoneAcross = meadow.zoneDown = 80;
        meadow.colour = {1};
    }
    uint8_t presence(uint32_t i, uint32_t j) const { return meadow.urban[2 * (j * 80 + i)]; }
    uint8_t intensity(uint32_t i, uint32_t j) const { return meadow.urban[2 * (j * 80 + i) + 1]; }
};

TEST(UrbanEdgeTest, TheFieldFollowsTheCity)
{
    EdgeFixture f;
    buildUrbanEdge(f.terrain, f.ground, f.landUse, f.city, f.meadow);
    ASSERT_EQ(f.meadow.urban.size(), 80u * 80 * 2);
    EXPECT_TRUE(f.landUse.townDistance.empty());
    // Deep in the city the field is whole whatever the noise.
    EXPECT_EQ(f.presence(20, 20), 255);
    EXPECT_EQ(f.intensity(20, 20), 255);
    // The pocket: 64 texels of 100 m.
    EXPECT_FLOAT_EQ(f.meadow.closedPocketsKm2, 0.64f);
    EXPECT_EQ(f.meadow.cityTexels, 63u * 64);
    EXPECT_LE(f.meadow.thinTexels, f.meadow.cityTexels);
    // Off the cover grid and off the city, and where the sites weigh nothing: nothing.
    EXPECT_EQ(f.presence(76, 4), 0);
    EXPECT_EQ(f.intensity(76, 4), 0);
    EXPECT_EQ(f.presence(4, 36), 0);
    // The same field from the same inputs.
    EdgeFixture again;
    buildUrbanEdge(again.terrain, again.ground, again.landUse, again.city, again.meadow);
    EXPECT_EQ(again.meadow.urban, f.meadow.urban);
}

TEST(UrbanEdgeTest, NoMeadowNoField)
{
    EdgeFixture f;
    f.meadow.colour.clear();
    f.meadow.urban = {1, 2};
    f.meadow.cityTexels = 5;
    buildUrbanEdge(f.terrain, f.ground, f.landUse, f.city, f.meadow);
    EXPECT_TRUE(f.meadow.urban.empty());
    EXPECT_EQ(f.meadow.cityTexels, 0u);
    EXPECT_TRUE(f.landUse.townDistance.empty());
}

TEST(UrbanEdgeTest, TheNoiseIsItsOwn)
{
    // Two calls agree, and four octaves with halving amplitudes stay within -1 .. 1.
    for (float p = -3; p < 3; p += 0.37f) {
        const float a = urbanNoise(p, 2 * p, 708761054u);
        EXPECT_EQ(a, urbanNoise(p, 2 * p, 708761054u));
        EXPECT_GE(a, -1);
        EXPECT_LE(a, 1);
    }
}

} // namespace
} // namespace qv
