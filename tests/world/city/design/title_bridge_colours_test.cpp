#include "designer_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv {
namespace {

struct ColourFixture : test::DesignerFixture {
    ColourFixture()
    {
        test::paintTitlePages(terrain);
        designer.units = 1;
    }
};

constexpr float kFull = test::kFullChannel;

TerrainKind kindOf(std::vector<std::array<int16_t, 3>> vertices, std::vector<TerrainQuad> faces)
{
    TerrainKind kind;
    kind.vertices = std::move(vertices);
    kind.quads = std::move(faces);
    return kind;
}

using test::titleFace;

// A flat square of side s at height -y (y down), from vertex index 4k.
std::vector<std::array<int16_t, 3>> square(int16_t s, int16_t y, int16_t x0 = 0)
{
    return {{x0, y, 0}, {int16_t(x0 + s), y, 0}, {x0, y, s}, {int16_t(x0 + s), y, s}};
}

TEST(TitleBridgeColoursTest, FacesAreWeightedByTheirArea)
{
    ColourFixture f;
    auto vertices = square(10, 0);
    const auto big = square(20, -30, 50);
    vertices.insert(vertices.end(), big.begin(), big.end());
    // A red face of 100 and a green one of 400 (row 9 is 1 past the base of 8); one with its
    // page unlisted, one all transparent and one untextured add nothing.
    const TerrainKind kind = kindOf(vertices, {titleFace(0, 3, 0), titleFace(4, 3, 9), titleFace(0, 7, 0),
                                               titleFace(0, 4, 0), titleFace(0, 3, 1, kRaisePlain)});
    std::array<float, 3> colour{};
    ASSERT_TRUE(f.designer.tileColour(kind, colour));
    EXPECT_NEAR(colour[0], kFull * 0.2f, 1e-6);
    EXPECT_NEAR(colour[1], kFull * 0.8f, 1e-6);
    EXPECT_EQ(colour[2], 0);
    // The green face stands 30 m above a reference of 0; the red one is level with it.
    ASSERT_TRUE(f.designer.tallFaceColour(kind, 0, colour));
    EXPECT_NEAR(colour[1], kFull, 1e-6);
    ASSERT_TRUE(f.designer.lowFaceColour(kind, 0, colour));
    EXPECT_NEAR(colour[0], kFull, 1e-6);
    EXPECT_EQ(f.designer.facesOffTexture, 0u);
}

TEST(TitleBridgeColoursTest, RowsHeightsAndEmptyKinds)
{
    ColourFixture f;
    const TerrainKind rows = kindOf(square(10, 0), {titleFace(0, 3, 2)});
    std::array<float, 3> colour{};
    ASSERT_TRUE(f.designer.tileColour(rows, colour)); // row 2, below the base, is used as it is
    EXPECT_NEAR(colour[2], kFull, 1e-6);
    const TerrainKind beyond = kindOf(square(10, 0), {titleFace(0, 3, 40)});
    ASSERT_TRUE(f.designer.tileColour(beyond, colour)); // row 32 takes the last row
    EXPECT_NEAR(colour[2], kFull, 1e-6);

    const TerrainKind level = kindOf(square(10, -10), {titleFace(0, 3, 0)});
    EXPECT_FALSE(f.designer.tallFace(level.quads[0], level, 0)); // exactly 10 m: low
    EXPECT_TRUE(f.designer.tallFace(level.quads[0], level, -0.01f));

    const TerrainKind plain = kindOf(square(10, 0), {titleFace(0, 3, 0, kRaisePlain)});
    colour = {0.25f, 0.5f, 0.75f};
    EXPECT_FALSE(f.designer.tileColour(plain, colour));
    EXPECT_FALSE(f.designer.tallFaceColour(plain, 0, colour));
    EXPECT_FALSE(f.designer.lowFaceColour(TerrainKind{}, 0, colour));
    EXPECT_EQ(colour, (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
}

TEST(TitleBridgeColoursTest, FacesOffThePagesOrPalettesAreCounted)
{
    ColourFixture f;
    f.terrain.page_texels.resize(65536 + 100); // the second page cut short
    const TerrainKind kind = kindOf(square(10, 0), {titleFace(0, 4, 0), titleFace(0, 3, 0)});
    std::array<float, 3> colour{};
    ASSERT_TRUE(f.designer.tileColour(kind, colour));
    EXPECT_NEAR(colour[0], kFull, 1e-6);
    EXPECT_EQ(f.designer.facesOffTexture, 1u);

    f.terrain.page_texels.assign(65536, 40); // texel 40 of the last row lies past the palettes
    f.terrain.palettes.resize(2 * 16 + 20);
    EXPECT_FALSE(f.designer.tileColour(kindOf(square(10, 0), {titleFace(0, 3, 2)}), colour));
    EXPECT_EQ(f.designer.facesOffTexture, 2u);
    f.terrain.palette_rows = 0;
    EXPECT_FALSE(f.designer.tileColour(kindOf(square(10, 0), {titleFace(0, 3, 0)}), colour));
    EXPECT_EQ(f.designer.facesOffTexture, 3u);
}

} // namespace
} // namespace qv
