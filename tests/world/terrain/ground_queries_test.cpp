#include "world/terrain/ground_queries.h"

#include "world/terrain/title_ground.h"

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

} // namespace
} // namespace qv
