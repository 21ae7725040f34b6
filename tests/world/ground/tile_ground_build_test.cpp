#include "world/ground/tile_ground_build.h"

#include "temp_folder.h"
#include "world/terrain/tile_folder.h"
#include "world/terrain/tile_ground.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TileBuildParams packParams()
{
    TileBuildParams p = test::tileFolderParams();
    p.ring = 1;
    p.pack = true;
    return p;
}

TEST(TileGroundBuildTest, APackOverTheTileSet)
{
    // The tile folder's regions: 16 x 16 texels of rows 0 and 1, 8 x 16 and 16 x 16 more. With
    // an apron of 1 the first is drawn at 2x, the second at 4x, the third's picture is broken
    // and the fourth has none.
    test::TempFolder folder;
    const std::string ground = folder / "ground";
    test::writeTileFolder(ground, 4);
    folder.write("ground/pack.texture/pack.txt", "tilepack 1\napron 1\n"
                                                 "region 5 1 0 0 0 15 15 grey.png\n"
                                                 "region 5 1 1 0 0 15 15 red at 4x.png\n"
                                                 "region 5 1 0 16 0 23 15 broken.png\n");
    folder.write("ground/pack.texture/grey.png", test::plainPicture(36, 36, 0x00FF00));
    folder.write("ground/pack.texture/red at 4x.png", test::plainPicture(72, 72, 0x0000FF));
    folder.write("ground/pack.texture/broken.png", "no picture at all");

    TileGround tiles;
    std::string error;
    ASSERT_TRUE(buildTileGround(ground, packParams(), tiles, nullptr, error)) << error;
    EXPECT_TRUE(tiles.built);
    const TilePackRecord& pack = tiles.pack;
    EXPECT_TRUE(pack.asked);
    EXPECT_TRUE(pack.found);
    EXPECT_EQ(pack.path, ground + "/pack.texture");
    EXPECT_EQ(pack.regionCount, 4u);
    EXPECT_EQ(pack.used, 2u);
    EXPECT_EQ(pack.repeated, 1u);
    EXPECT_EQ(pack.refused, 1u);
    EXPECT_EQ(pack.missing, 1u);
    EXPECT_NE(pack.notes.find("broken.png"), std::string::npos) << pack.notes;
    EXPECT_NE(pack.notes.find("; 1 regions have no image (the title's texels instead)"), std::string::npos)
        << pack.notes;

    // The colour atlas is 4x the title's; the other planes stay at the title's texels.
    EXPECT_EQ(tiles.colourScale, 4u);
    EXPECT_EQ(tiles.colourWidth, 4 * tiles.atlasWidth);
    EXPECT_EQ(tiles.colourHeight, 4 * tiles.atlasHeight);
    EXPECT_EQ(tiles.colourTexels.size(), size_t(tiles.colourWidth) * tiles.colourHeight);
    EXPECT_EQ(tiles.maskTexels.size(), size_t(tiles.atlasWidth) * tiles.atlasHeight);
    // Title texel (dx, dy) of a region covers 4 x 4 colour texels.
    const auto colours = [&](uint32_t region, uint32_t dx, uint32_t dy) {
        std::vector<uint32_t> out;
        const TileRegion& r = tiles.regions[region];
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                out.push_back(
                    tiles.colourTexels[size_t(4 * (r.atlasY + dy) + y) * tiles.colourWidth + 4 * (r.atlasX + dx) + x]);
        return out;
    };
    for (uint32_t c : colours(0, 1, 0))
        EXPECT_EQ(c, 0xFF00FF00u);
    for (uint32_t c : colours(1, 1, 0))
        EXPECT_EQ(c, 0xFF0000FFu);
    // The broken picture's region keeps the title's grey.
    for (uint32_t c : colours(2, 1, 0))
        EXPECT_EQ(c, 0xFF080808u);
    // Texels the title leaves transparent stay so, whatever the picture holds there.
    for (uint32_t region : {0u, 1u, 2u})
        for (uint32_t c : colours(region, 0, 0))
            EXPECT_EQ(c >> 24, 0u) << region;
}

TEST(TileGroundBuildTest, FailuresNameTheirReason)
{
    test::TempFolder folder;
    TileGround tiles;
    std::string error;
    EXPECT_FALSE(buildTileGround(folder / "none", packParams(), tiles, nullptr, error));
    EXPECT_NE(error.find("terrain.txt"), std::string::npos) << error;

    test::writeTileFolder(folder / "ground", 4);
    TileBuildParams narrow = packParams();
    narrow.atlas = 8;
    EXPECT_FALSE(buildTileGround(folder / "ground", narrow, tiles, nullptr, error));
    EXPECT_EQ(error, "a texture region is wider than the atlas");

    std::atomic<bool> cancel{true};
    EXPECT_FALSE(buildTileGround(folder / "ground", packParams(), tiles, &cancel, error));
    EXPECT_EQ(error, "abandoned");
    EXPECT_FALSE(tiles.built);

    // No pack beside the tile set: it is looked for, not found, and the build stands.
    ASSERT_TRUE(buildTileGround(folder / "ground", packParams(), tiles, nullptr, error));
    EXPECT_TRUE(tiles.pack.asked);
    EXPECT_FALSE(tiles.pack.found);
    EXPECT_EQ(tiles.colourScale, 1u);
}

} // namespace
} // namespace qv
