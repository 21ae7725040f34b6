#include "world/terrain/tile_mesh.h"

#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_cleanup.h"
#include "world/terrain/tile_ground.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TileBuildVertex vertexAt(int64_t x, int64_t z, float height, float u = 0, uint32_t cell = 0)
{
    TileBuildVertex v;
    v.x = x;
    v.z = z;
    v.height = height;
    v.u = u;
    v.colour = 0xFF000000u;
    v.cell = cell;
    return v;
}

// Cells of 64 units, two a row, from world cell (0, 0).
TileMesh meshOfCells(TileGround& ground, float weldUnits)
{
    TileMesh mesh(ground);
    mesh.frame = {64, 32, 2, 0, 0, 0, 0};
    mesh.weldUnits = weldUnits;
    return mesh;
}

TEST(TileMeshTest, AnEdgeIsCutAtItsNearestWholePoint)
{
    // u runs 16 to 31 over 64 units: u 24 lies 34.13 units along, and 34 is near enough.
    TileBuildVertex p = vertexAt(0, 0, 10, 16), q = vertexAt(64, 0, 20, 31);
    q.colour = 0xFF0000FFu;
    bool rounded = false;
    const TileBuildVertex cut = cutTileEdge(p, q, 0, 24, rounded);
    EXPECT_FALSE(rounded);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.x, 34);
    EXPECT_EQ(cut.z, 0);
    EXPECT_FLOAT_EQ(cut.height, 10 + 10 * 34.0f / 64);
    EXPECT_FLOAT_EQ(cut.u, 16 + 15 * 34.0f / 64);
    EXPECT_EQ(cut.colour, 0xFF000087u); // red 255 x 34 / 64 = 135.47
    // Walked the other way round, the edge is cut at the same point.
    const TileBuildVertex back = cutTileEdge(q, p, 0, 24, rounded);
    EXPECT_EQ(back.x, 34);
    EXPECT_EQ(back.u, cut.u);

    // Over (3, 1000) the whole points are only the ends: the exact point rounded instead.
    const TileBuildVertex far = cutTileEdge(vertexAt(0, 0, 0, 0), vertexAt(3, 1000, 0, 10), 0, 5, rounded);
    EXPECT_TRUE(rounded);
    EXPECT_EQ(far.x, 2); // 1.5, halves away from zero
    EXPECT_EQ(far.z, 500);

    // An edge standing straight up is cut under itself.
    rounded = false;
    const TileBuildVertex up = cutTileEdge(vertexAt(5, 7, 0, 0), vertexAt(5, 7, 8, 8), 0, 2, rounded);
    EXPECT_FALSE(rounded);
    EXPECT_EQ(up.x, 5);
    EXPECT_EQ(up.z, 7);
    EXPECT_FLOAT_EQ(up.height, 2);
}

TEST(TileMeshTest, AnAlignedQuadIsCutAtItsKnotsAndItsTexelsMoved)
{
    TileGround ground;
    TileMesh mesh = meshOfCells(ground, 1);
    // A quad over u 32..48 (x -32..32 about the cell's centre); the rule moves u 40 to 44.
    AlignRule rule{5, 1, 32, 0, 63, 63, false, {{40, 44}}};
    TileRegion region;
    region.uMin = 32;
    region.uMax = 48;
    region.atlasX = 10;
    region.atlasY = 3;
    const std::array<TileBuildVertex, 4> corners = {vertexAt(0, 0, 0, 32), vertexAt(64, 0, 0, 48),
                                                    vertexAt(0, 64, 0, 32), vertexAt(64, 64, 0, 48)};
    alignTileQuad(mesh, corners, &rule, nullptr, region, 0);
    EXPECT_EQ(ground.alignedFaces, 1u);
    EXPECT_EQ(ground.alignCuts, 4u); // the two borders and the diagonal, once from each side
    EXPECT_EQ(ground.alignRounded, 0u);
    // Each triangle falls into a triangle and a quadrilateral: three triangles each.
    EXPECT_EQ(mesh.triangles.size(), 6u);
    for (const TileBuildVertex& v : mesh.vertices) {
        SCOPED_TRACE(v.x);
        if (v.x == 0)
            EXPECT_FLOAT_EQ(v.u, 10); // u 32 stays, at the region's place
        else if (v.x == 32)
            EXPECT_FLOAT_EQ(v.u, 22); // the cut: u 40 to 44
        else
            EXPECT_FLOAT_EQ(v.u, 44 + 8 * 19.0f / 23 - 32 + 10); // between the knot and 63
        EXPECT_FLOAT_EQ(v.v, 3);
        EXPECT_EQ(v.cut, v.x == 32);
    }
}

TEST(TileMeshTest, ATriangleOnOneLineIsDropped)
{
    TileGround ground;
    TileMesh mesh = meshOfCells(ground, 1);
    mesh.vertices = {vertexAt(0, 0, 0), vertexAt(10, 10, 1), vertexAt(20, 20, 2), vertexAt(20, 0, 0)};
    addTileTriangle(mesh, 0, 1, 2, 0);
    addTileTriangle(mesh, 0, 1, 3, 0);
    EXPECT_EQ(ground.degenerate, 1u);
    ASSERT_EQ(mesh.triangles.size(), 1u);
    EXPECT_EQ(mesh.triangles[0].corners[2], 3u);
}

struct WeldCase {
    const char* name;
    float low, high, weldUnits;
    uint32_t secondCell;
    bool weld;
    float lowAfter, highAfter;
    uint32_t places, points, steps;
};

TEST(TileMeshTest, BorderPointsWeldWithinTheWeldUnits)
{
    const WeldCase cases[] = {
        {"close", 10, 10.5f, 1, 1, true, 10.25f, 10.25f, 1, 2, 0},
        {"a cliff", 10, 12, 1, 1, true, 10, 12, 0, 0, 0},
        {"not welded", 10, 10.5f, 1, 1, false, 10, 10.5f, 0, 0, 1},
        {"one cell", 10, 10.5f, 1, 0, true, 10, 10.5f, 0, 0, 0},
    };
    for (const WeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        TileGround ground;
        TileMesh mesh = meshOfCells(ground, c.weldUnits);
        // x 64 is the side between cells 0 and 1.
        mesh.vertices = {vertexAt(64, 20, c.low, 0, 0), vertexAt(64, 20, c.high, 0, c.secondCell)};
        if (c.weld)
            weldTileBorders(mesh);
        countTileLeftovers(mesh);
        EXPECT_EQ(mesh.vertices[0].height, c.lowAfter);
        EXPECT_EQ(mesh.vertices[1].height, c.highAfter);
        EXPECT_EQ(ground.weldPlaces, c.places);
        EXPECT_EQ(ground.weldedPoints, c.points);
        EXPECT_EQ(ground.stepsLeft, c.steps);
    }
}

TEST(TileMeshTest, BorderAndCutPointsInsideAnEdge)
{
    TileGround ground;
    TileMesh mesh = meshOfCells(ground, 1);
    // Cell 0's right side (x 64) from z 0 to 64, and cell 1's points on it at z 16 (twice, at
    // heights 0.5 and 0.75), 32 (height 9: off the edge's height) and 48.
    mesh.vertices = {vertexAt(64, 0, 0),           vertexAt(64, 64, 0),           vertexAt(64, 48, 0, 0, 1),
                     vertexAt(64, 16, 0.5f, 0, 1), vertexAt(64, 16, 0.75f, 0, 1), vertexAt(64, 32, 9, 0, 1),
                     vertexAt(32, 32, 0),          vertexAt(48, 48, 0.1f)};
    listBorderPoints(mesh);
    const std::vector<SeamEntry> down = borderPointsOnEdge(mesh, 1, 0);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].vertex, 2u);
    EXPECT_EQ(down[1].vertex, 3u); // the lower of the two at z 16
    ASSERT_EQ(borderPointsOnEdge(mesh, 0, 1).size(), 2u);
    EXPECT_EQ(borderPointsOnEdge(mesh, 0, 1)[0].vertex, 3u);
    EXPECT_TRUE(borderPointsOnEdge(mesh, 0, 6).empty()); // not along a border

    // Cut points inside cell 0: on the diagonal from (0, 0) at t = 1/2 and 3/4.
    mesh.vertices.push_back(vertexAt(0, 0, 0));
    mesh.cutPoints[0] = {7, 6};
    const auto cuts = cutPointsOnEdge(mesh, 8, 1, 0);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_DOUBLE_EQ(cuts[0].first, 0.5);
    EXPECT_EQ(cuts[0].second, 6u);
    EXPECT_DOUBLE_EQ(cuts[1].first, 0.75);
    EXPECT_TRUE(cutPointsOnEdge(mesh, 8, 1, 1).empty());
}

TEST(TileMeshTest, AVertexLiesOnItsCellsBorderHalfAPitchFromItsCentre)
{
    TileGround ground;
    TileMesh mesh(ground);
    struct Case {
        TileFrame frame;
        TileBuildVertex vertex;
        int64_t dx, dz;
        bool border;
    };
    // Pitch 8 (half 4), two cells a row.
    const TileFrame plain{8, 4, 2, 0, 0, 0, 0}, moved{8, 4, 2, -1, 0, 0, 2};
    const Case cases[] = {
        {plain, vertexAt(8, 4, 0), 4, 0, true},           // the right side of cell 0
        {plain, vertexAt(4, 4, 0), 0, 0, false},          // its centre
        {plain, vertexAt(12, 4, 0, 0, 1), 0, 0, false},   // the centre of cell 1
        {plain, vertexAt(12, 10, 0, 0, 3), 0, -2, false}, // cell 3 lies a row down
        {plain, vertexAt(8, 16, 0, 0, 3), -4, 4, true},   // the corner of cell 3
        {moved, vertexAt(0, 20, 0), 4, 0, true},          // the set starts a column left...
        {moved, vertexAt(-4, 18, 0), 0, -2, false},       // ...and the part two rows down
    };
    for (const Case& c : cases) {
        mesh.frame = c.frame;
        int64_t dx = 0, dz = 0;
        EXPECT_EQ(tileBorderOffset(mesh.frame, c.vertex, dx, dz), c.border) << c.vertex.x << "," << c.vertex.z;
        EXPECT_EQ(dx, c.dx) << c.vertex.x << "," << c.vertex.z;
        EXPECT_EQ(dz, c.dz) << c.vertex.x << "," << c.vertex.z;
        EXPECT_EQ(onCellBorder(mesh, c.vertex), c.border) << c.vertex.x << "," << c.vertex.z;
    }
}

} // namespace
} // namespace qv
