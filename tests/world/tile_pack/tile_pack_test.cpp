#include "world/tile_pack/tile_pack.h"

#include "temp_folder.h"
#include "world/terrain/tile_folder.h"
#include "world/terrain/tile_ground.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// A tile set of two regions side by side in a 16 x 8 atlas without gutters: region 0 is
// 8 x 4 texels at (0, 0), region 1 is 4 x 4 at (8, 0). Every title texel is grey and opaque
// but texel (1, 1), which is transparent.
TileGround tileSet()
{
    TileGround tiles;
    tiles.atlasWidth = tiles.colourWidth = 16;
    tiles.atlasHeight = tiles.colourHeight = 8;
    tiles.colourTexels.assign(16 * 8, 0xFF808080u);
    tiles.colourTexels[1 * 16 + 1] = 0x00808080u;
    TileRegion a;
    a.page = 1, a.pageY = 2, a.palette = 3, a.uMin = 0, a.vMin = 0, a.uMax = 7, a.vMax = 3;
    TileRegion b = a;
    b.uMin = 8, b.uMax = 11, b.atlasX = 8;
    tiles.regions = {a, b};
    return tiles;
}

TEST(TilePackListTest, LinesOfPackTxt)
{
    const TilePackList list = parseTilePackList("# a pack\r\ntilepack 1 \n"
                                                "apron 2\t\n"
                                                "region 1 2 3 0 0 7 3 an image.png\r\n"
                                                "region 1 2 3 0 0 7 3 later.png\n"
                                                "region 1 2 3 8 0 11   \n"
                                                "region 01 2 3 8 0 11 3   spaced name.png\n"
                                                "something else\n");
    EXPECT_TRUE(list.versionOne);
    EXPECT_EQ(list.apron, 2u);
    ASSERT_EQ(list.names.size(), 2u);
    EXPECT_EQ(list.names.at("1 2 3 0 0 7 3"), "later.png");
    EXPECT_EQ(list.names.at("1 2 3 8 0 11 3"), "spaced name.png");
    EXPECT_FALSE(parseTilePackList("tilepack 1\ntilepack 2\n").versionOne);
    EXPECT_FALSE(parseTilePackList("region 1 2 3 0 0 7 3 a.png\n").versionOne);
    EXPECT_EQ(parseTilePackList("apron -4\n").apron, 0u);
}

struct PackCase {
    const char* name;
    std::string list;
    std::vector<std::pair<std::string, std::string>> files;
    uint32_t side;
    uint32_t scale, used, missing, refused, repeated;
    const char* notes;
};

TEST(TilePackTest, MultiplesAndRefusals)
{
    const std::string head = "tilepack 1\napron 2\n";
    const std::string both = head + "region 1 2 3 0 0 7 3 a.png\nregion 1 2 3 8 0 11 3 b.png\n";
    const std::vector<PackCase> cases = {
        {"2x and 4x",
         both,
         {{"a.png", test::plainPicture(24, 16, 0x0000FF)}, {"b.png", test::plainPicture(32, 32, 0x00FF00)}},
         0,
         4,
         2,
         0,
         0,
         1,
         ""},
        {"3x and 4x",
         both,
         {{"a.png", test::plainPicture(36, 24, 0x0000FF)}, {"b.png", test::plainPicture(32, 32, 0x00FF00)}},
         0,
         4,
         1,
         0,
         1,
         0,
         "an image at 3x does not divide the pack's 4x"},
        {"too wide",
         both,
         {{"a.png", test::plainPicture(12 * 8, 8 * 8, 0x0000FF)}, {"b.png", test::plainPicture(16, 16, 0x00FF00)}},
         64,
         2,
         1,
         0,
         1,
         0,
         "an image at 8x makes an atlas wider than a texture's 64 texels"},
        {"wrong size",
         both,
         {{"a.png", test::plainPicture(24, 15, 0x0000FF)}, {"b.png", test::plainPicture(8, 8, 0x00FF00)}},
         0,
         1,
         1,
         0,
         1,
         0,
         "a.png is 24x15, not (8 + 2x2) by (4 + 2x2) at a whole multiple"},
        {"broken picture",
         both,
         {{"a.png", "not a png"}, {"b.png", test::plainPicture(16, 16, 0x00FF00)}},
         0,
         2,
         1,
         0,
         1,
         0,
         nullptr},
        {"one missing",
         head + "region 1 2 3 0 0 7 3 a.png\n",
         {{"a.png", test::plainPicture(12, 8, 0x0000FF)}},
         0,
         1,
         1,
         1,
         0,
         0,
         "1 regions have no image (the title's texels instead)"},
        {"climbing out", head + "region 1 2 3 0 0 7 3 ../a.png\n", {}, 0, 1, 0, 1, 1, 0, nullptr},
        {"version 2",
         "tilepack 2\n" + both.substr(11),
         {},
         0,
         1,
         0,
         0,
         0,
         0,
         "pack.txt is not a tile pack of version 1 (its first line is `tilepack 1`)"},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder(std::string("tile_pack_") + c.name);
        folder.write("pack.texture/pack.txt", c.list);
        for (const auto& [name, bytes] : c.files)
            folder.write("pack.texture/" + name, bytes);
        TileGround tiles = tileSet();
        TileBuildParams params;
        params.side = c.side;
        readTilePack(tiles, folder / "pack.texture", params, nullptr);
        const TilePackRecord& r = tiles.pack;
        EXPECT_TRUE(r.asked);
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.regionCount, 2u);
        EXPECT_EQ(tiles.colourScale, c.scale);
        EXPECT_EQ(tiles.colourWidth, 16 * c.scale);
        EXPECT_EQ(tiles.colourTexels.size(), size_t(16 * c.scale) * 8 * c.scale);
        EXPECT_EQ(r.used, c.used);
        EXPECT_EQ(r.missing, c.missing);
        EXPECT_EQ(r.refused, c.refused);
        EXPECT_EQ(r.repeated, c.repeated);
        if (c.notes != nullptr)
            EXPECT_EQ(r.notes, c.notes);
        else
            EXPECT_FALSE(r.notes.empty());
    }
}

TEST(TilePackTest, ColoursComeFromTheImagesAndTransparencyStays)
{
    test::TempFolder folder;
    folder.write("pack.texture/pack.txt",
                 "tilepack 1\napron 2\nregion 1 2 3 0 0 7 3 a.png\nregion 1 2 3 8 0 11 3 b.png\n");
    folder.write("pack.texture/a.png", test::plainPicture(24, 16, 0x0000FF));
    folder.write("pack.texture/b.png", test::plainPicture(32, 32, 0x00FF00));
    TileGround tiles = tileSet();
    readTilePack(tiles, folder / "pack.texture", TileBuildParams{}, nullptr);
    ASSERT_EQ(tiles.colourScale, 4u);
    const auto at = [&](uint32_t x, uint32_t y) { return tiles.colourTexels[size_t(y) * 64 + x]; };
    EXPECT_EQ(at(0, 0), 0xFF0000FFu); // region 0 in red, the 2x image repeated
    EXPECT_EQ(at(31, 15), 0xFF0000FFu);
    EXPECT_EQ(at(32, 0), 0xFF00FF00u); // region 1
    EXPECT_EQ(at(47, 15), 0xFF00FF00u);
    EXPECT_EQ(at(48, 0), 0xFF808080u); // no region: the title's texel
    // The title's transparent texel (1, 1) stays transparent over all of its 4 x 4 texels.
    for (uint32_t y = 4; y < 8; ++y)
        for (uint32_t x = 4; x < 8; ++x)
            EXPECT_EQ(at(x, y) >> 24, 0u) << x << "," << y;
}

TEST(TilePackTest, NoPackAndBrokenArchive)
{
    test::TempFolder folder;
    TileGround tiles = tileSet();
    readTilePack(tiles, folder / "pack.texture", TileBuildParams{}, nullptr);
    EXPECT_TRUE(tiles.pack.asked);
    EXPECT_FALSE(tiles.pack.found);
    EXPECT_TRUE(tiles.pack.notes.empty());

    folder.write("pack/pack.txt", "tilepack 1\n");
    readTilePack(tiles, folder / "pack.texture", TileBuildParams{}, nullptr);
    EXPECT_EQ(tiles.pack.notes, "a pack folder beside it (" + folder.path("pack/pack.txt") +
                                    ") is not read: `build\\tilepack.exe pack` makes the archive from it");

    folder.write("pack.texture", "no archive at all");
    readTilePack(tiles, folder / "pack.texture", TileBuildParams{}, nullptr);
    EXPECT_TRUE(tiles.pack.found);
    EXPECT_FALSE(tiles.pack.notes.empty());
    EXPECT_EQ(tiles.colourScale, 1u);
}

TEST(TilePackTest, CancelledLeavesTheAtlas)
{
    test::TempFolder folder;
    folder.write("pack.texture/pack.txt", "tilepack 1\nregion 1 2 3 0 0 7 3 a.png\n");
    folder.write("pack.texture/a.png", test::plainPicture(16, 8, 0x0000FF));
    TileGround tiles = tileSet();
    const std::vector<uint32_t> before = tiles.colourTexels;
    std::atomic<bool> cancel{true};
    readTilePack(tiles, folder / "pack.texture", TileBuildParams{}, &cancel);
    EXPECT_EQ(tiles.pack.notes, "abandoned");
    EXPECT_EQ(tiles.colourTexels, before);
}

} // namespace
} // namespace qv
