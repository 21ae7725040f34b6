// The land-use boxes: their corners and faces, floors from the kinds and the density,
// heights given by a style, thinning by the built-up map, and boxes stood on the ground.
#include "render/d3d12/rays/land_use_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// A 4 x 4 grid of 100-unit cells at origin (2, 3), one class of one box (style 0) at base
// height -1, a kind of 4 m floors with 2 to 4 floors at density 0 and 6 to 10 at density 1.
LandUseInputs inputs()
{
    LandUseInputs in;
    in.width = in.height = 4;
    in.cellSize = 100;
    in.originX = 2;
    in.originZ = 3;
    in.density.assign(16, 0);
    in.density[1 * 4 + 2] = 255;
    in.classes = {{-1, 0, 1, 0}};
    LandUseStyle style;
    style.halfX = 10;
    style.halfZ = 5;
    style.floorBlend = 0.5f;
    style.kind = 0;
    in.styles = {style};
    in.kinds = {{4, 2, 4, 6, 10}};
    in.heightScale = 2;
    return in;
}

float lowestY(const LandUseMesh& mesh, size_t box)
{
    return mesh.positions[box * 24 + 1];
}
float topY(const LandUseMesh& mesh, size_t box)
{
    return mesh.positions[box * 24 + 4 * 3 + 1];
}

TEST(LandUseBoxesTest, ABoxHasEightCornersAndTwelveTriangles)
{
    LandUseInputs in = inputs();
    in.styles[0].offsetX = 7;
    in.styles[0].cosine = 0; // turned a quarter
    in.styles[0].sine = 1;
    LandUseMesh mesh;
    landUseBoxes(in, 0, 0, 0, mesh);
    ASSERT_EQ(mesh.positions.size(), 24u);
    ASSERT_EQ(mesh.indices.size(), 36u);
    EXPECT_EQ(mesh.thrownOut, 0u) << "an empty built-up map reads 1 and 1";
    // Cell centre (250, 350); corner (p, q) = (-1, -1): x = X - co ex + si ez, z = Z - si ex - co ez.
    EXPECT_FLOAT_EQ(mesh.positions[0], 257 + 5);
    EXPECT_FLOAT_EQ(mesh.positions[2], 350 - 10);
    EXPECT_FLOAT_EQ(mesh.positions[3], 257 + 5) << "corner 1: p = +1";
    EXPECT_FLOAT_EQ(mesh.positions[5], 350 + 10);
    // Density 0: floor(2 * 0.5 + 2 + 0.5) = 3 floors of 4, over the height scale 2.
    EXPECT_FLOAT_EQ(lowestY(mesh, 0), -1);
    EXPECT_FLOAT_EQ(topY(mesh, 0), -1 - 12.0f / 2);
    const std::vector<uint32_t> first(mesh.indices.begin(), mesh.indices.begin() + 12);
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5}));
    landUseBoxes(in, 1, 0, 0, mesh);
    EXPECT_EQ(mesh.indices[36], 8u) << "the second box's indices start past the first's corners";
}

TEST(LandUseBoxesTest, FloorsHeightsAndKinds)
{
    struct Case {
        const char* what;
        int32_t x, z;
        float styleHeight;
        float kind;
        float height; // before the height scale
    };
    const Case cases[] = {
        {"dense cell: floor(4 * 0.5 + 6 + 0.5) = 8 floors", 2, 1, 0, 0, 32},
        {"outside the density bytes: the kind at density 0", 9, 9, 0, 0, 12},
        {"a positive height, times the scale", 2, 1, 5, 0, 10},
        {"a negative height, its size times the scale", 2, 1, -3, 0, 6},
        {"a kind past the kinds: one floor of 3", 0, 0, 0, 4, 3},
    };
    for (const Case& c : cases) {
        LandUseInputs in = inputs();
        in.styles[0].height = c.styleHeight;
        in.styles[0].kind = c.kind;
        LandUseMesh mesh;
        landUseBoxes(in, c.x, c.z, 0, mesh);
        ASSERT_EQ(mesh.positions.size(), 24u) << c.what;
        EXPECT_FLOAT_EQ(lowestY(mesh, 0) - topY(mesh, 0), c.height / 2) << c.what;
    }
    LandUseInputs in = inputs();
    in.classes[0].boxes = 0;
    LandUseMesh mesh;
    landUseBoxes(in, 0, 0, 0, mesh);
    EXPECT_TRUE(mesh.positions.empty());
    EXPECT_EQ(mesh.thrownOut, 0u);
}

TEST(LandUseBoxesTest, TheBuiltUpMapThinsAndShrinksBoxesWithoutAHeightOfTheirOwn)
{
    LandUseInputs in = inputs();
    in.builtUp.width = in.builtUp.height = 2;
    in.builtUp.texel = 10000;
    in.builtUp.texels = {{255, 0}, {255, 0}, {255, 0}, {255, 0}}; // b = 1, a = 0 everywhere
    in.kinds[0] = {4, 5, 5, 5, 5};                                // five floors
    LandUseMesh mesh;
    uint32_t cells = 0;
    for (int32_t z = 0; z < 4; ++z)
        for (int32_t x = 0; x < 4; ++x, ++cells)
            landUseBoxes(in, x, z, 0, mesh);
    const size_t kept = mesh.positions.size() / 24;
    EXPECT_EQ(kept + mesh.thrownOut, cells);
    EXPECT_GT(kept, 0u);
    EXPECT_GT(mesh.thrownOut, 0u) << "r above 0.35 is thrown out";
    for (size_t b = 0; b < kept; ++b) {
        EXPECT_FLOAT_EQ(lowestY(mesh, b) - topY(mesh, b), 4.0f / 2) << "one floor of five";
        const float* p = &mesh.positions[b * 24];
        EXPECT_FLOAT_EQ(p[3] - p[0], 2 * 10 * 0.55f) << "0.55 of the half-size";
    }

    // A style with its own height never reads the map and is never thrown out.
    in.styles[0].height = 3;
    LandUseMesh own;
    for (int32_t x = 0; x < 4; ++x)
        landUseBoxes(in, x, 0, 0, own);
    EXPECT_EQ(own.thrownOut, 0u);
    EXPECT_EQ(own.positions.size(), 4u * 24);
}

TEST(LandUseBoxesTest, AGroundStandingBoxReachesTheGroundUnderEachCorner)
{
    LandUseInputs in = inputs();
    in.classes[0].onGround = 1;
    // Ground samples two a cell rising along x by 10 a sample: the lowest corner is the west one.
    in.samplesPerCell = 2;
    in.groundWidth = in.groundHeight = 9;
    in.ground.resize(81);
    for (uint32_t z = 0; z < 9; ++z)
        for (uint32_t x = 0; x < 9; ++x)
            in.ground[z * 9 + x] = uint16_t(x * 10);
    in.groundScale = 0.5f;
    in.groundBase = 1;
    in.builtUp.width = in.builtUp.height = 2;
    in.builtUp.texel = 10000;
    in.builtUp.texels.assign(4, {0, 0}); // would throw every box out: not read on the ground
    LandUseMesh mesh;
    landUseBoxes(in, 1, 1, 0, mesh);
    ASSERT_EQ(mesh.positions.size(), 24u);
    // Cell centre x 350: the west corners at 340, grid x (3.4 - 2) * 2 = 2.8, height 2.8 * 5 + 1.
    EXPECT_NEAR(lowestY(mesh, 0), -(2.8f * 5 + 1), 1e-4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(mesh.positions[i * 3 + 1], lowestY(mesh, 0), 1e-6) << "one bottom for all corners";
    EXPECT_FLOAT_EQ(lowestY(mesh, 0) - topY(mesh, 0), 12.0f / 2);
}

} // namespace
} // namespace qv
