#include "render/terrain/ground_queries.h"

#include "render/city_design/city_set.h"
#include "render/terrain/title_ground.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

bool anyQuad(const TerrainQuad&)
{
    return true;
}

TEST(GroundReliefQueriesTest, HeightsAndSurfacesAtKnownPoints)
{
    const test::TitleGround& built = test::titleGround();
    const TerrainSet& set = built.set;
    // Column 23 rises along x from 0 to 64 (y -64 at its right edge); the rest lies at 0 but
    // cell (0, 23) at 20.
    struct Case {
        float x, z;
        float y;
    };
    const Case cases[] = {
        {23 * 64 + 32, 5 * 64 + 10, -32},
        {23 * 64 + 16, 200, -16},
        {23 * 64 + 48, 700, -48},
        {100, 100, 0},
        {32, 23 * 64 + 32, -20},
        {1e6f, 300, -63.968f}, // held 0.001 short of the last node
        {-500, -500, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(groundHeightAt(set, built.ground, c.x, c.z), c.y, 0.01f) << c.x << ", " << c.z;

    // The ground's height and its kind's surface agree over the inside of every cell of
    // the slope and of its flat neighbours.
    for (uint32_t column : {21u, 22u, 23u})
        for (uint32_t row : {0u, 11u, 23u})
            for (float lx : {-24.0f, -5.5f, 0.0f, 13.0f, 30.0f})
                for (float lz : {-30.0f, 0.0f, 17.25f}) {
                    const TerrainKind& kind = set.kinds[set.mapKind(column, row) - 1];
                    const float x = (float(column) + 0.5f) * set.cell + lx;
                    const float z = (float(row) + 0.5f) * set.cell + lz;
                    EXPECT_NEAR(groundHeightAt(set, built.ground, x, z), surfaceBelow(kind, lx, lz, anyQuad), 0.01f)
                        << column << ", " << row << " at " << lx << ", " << lz;
                }
}

TEST(SurfaceBelowTest, TheHighestAcceptedQuadOverThePoint)
{
    TerrainKind kind;
    // Quad 0 a slope over the cell; quad 1 a raised plate at y -50 over x 0..32, z 0..32.
    kind.vertices = {{-32, 0, -32}, {32, -64, -32}, {-32, 0, 32}, {32, -64, 32},
                     {0, -50, 0},   {32, -50, 0},   {0, -50, 32}, {32, -50, 32}};
    TerrainQuad slope, plate;
    slope.corners = {0, 1, 2, 3};
    plate.corners = {4, 5, 6, 7};
    plate.raise = kRaiseRaised;
    kind.quads = {slope, plate};
    const auto plain = [](const TerrainQuad& q) { return q.raise == kRaisePlain; };
    EXPECT_FLOAT_EQ(surfaceBelow(kind, 0, 0, plain), -32);
    // On the diagonal both triangles share: the same y from either.
    EXPECT_FLOAT_EQ(surfaceBelow(kind, 10, -10, plain), -42);
    EXPECT_FLOAT_EQ(surfaceBelow(kind, 16, 16, plain), -48);
    EXPECT_FLOAT_EQ(surfaceBelow(kind, 16, 16, anyQuad), -50);
    EXPECT_FLOAT_EQ(surfaceBelow(kind, 30, 30, anyQuad), -62);
    EXPECT_EQ(surfaceBelow(kind, 16, 16, [](const TerrainQuad&) { return false; }), 1e30f);
    EXPECT_EQ(surfaceBelow(kind, 40, 0, anyQuad), 1e30f);
}

TEST(BuildingHeightTest, OwnHeightStyleOrThreeMetres)
{
    CitySet city;
    city.units = 0.5f;
    CityStyle style;
    style.storeyHeight = 3.5f;
    style.lo0 = 2;
    style.hi0 = 4;
    style.lo1 = 10;
    style.hi1 = 20;
    city.styles = {style};
    struct Case {
        float height;
        uint32_t style;
        float share;
        float t;
        float units;
    };
    const Case cases[] = {
        {7, 0, 0.5f, 1, 7},     {-12, 0, 0.5f, 1, 12}, {0, 5, 0.5f, 1, 6},   // 3 m at 0.5 m a unit
        {0, 0, 0, 0, 14},       {0, 0, 1, 0, 28},      {0, 0, 0.5f, 1, 105}, // 15 storeys
        {0, 0, 0.5f, 0.5f, 63},                                              // 6 .. 12, 9 storeys
    };
    for (const Case& c : cases) {
        CityBuilding building;
        building.height = c.height;
        building.style = c.style;
        building.rank = c.share;
        EXPECT_FLOAT_EQ(buildingHeight(city, building, c.t), c.units) << c.height << " " << c.style << " " << c.t;
    }
    // A style of no storeys still stands one storey high.
    city.styles[0].lo0 = city.styles[0].hi0 = 0;
    CityBuilding low;
    EXPECT_FLOAT_EQ(buildingHeight(city, low, 0), 7);
}

TEST(GridPatchTest, CountsSkirtsAndQuads)
{
    for (unsigned n : {0u, 1u, 3u, 5u}) {
        std::vector<float> vertices = {9};
        std::vector<uint32_t> indices = {9};
        buildGridPatch(n, vertices, indices);
        const uint32_t N = 1u << n;
        ASSERT_EQ(vertices.size(), size_t(3) * ((N + 1) * (N + 1) + 4 * (N + 1))) << n;
        ASSERT_EQ(indices.size(), size_t(6) * N * N + 24 * N) << n;
        const uint32_t count = uint32_t(vertices.size() / 3);
        for (uint32_t index : indices)
            ASSERT_LT(index, count);
        // The grid lies at z 0, its skirts at z 1 under the four edges in order.
        for (uint32_t v = 0; v < count; ++v)
            EXPECT_EQ(vertices[3 * v + 2], v < (N + 1) * (N + 1) ? 0 : 1);
        const uint32_t skirts = (N + 1) * (N + 1);
        EXPECT_EQ(vertices[3 * (skirts + 2 * (N + 1)) + 1], 0);                // first column, j 0
        EXPECT_EQ(vertices[3 * (skirts + 3 * (N + 1) + N) + 0], 1);            // last column, j N
        EXPECT_EQ(vertices[3 * (skirts + 1 * (N + 1) + N) + 1], 1);            // last row, j N
        EXPECT_EQ(vertices[3 * (N + 1) * (N + 1) - 3 + 0], 1);                 // the grid's last vertex
        EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 6), // the first quad
                  (std::vector<uint32_t>{0, 1, N + 1, N + 1, 1, N + 2}));
    }
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    buildGridPatch(0, vertices, indices);
    EXPECT_EQ(vertices.size(), 36u);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 0, 1, 4, 4, 1, 5,  2,  3, 6,
                                              6, 3, 7, 0, 2, 8, 8, 2, 9, 1, 3, 10, 10, 3, 11}));
}

} // namespace
} // namespace qv
