#include "world/terrain/terrain_data.h"

#include "fixture_files.h"
#include "temp_folder.h"
#include "world/terrain/ground_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace qv {
namespace {

using test::TempFolder;

TEST(TerrainDataTest, ReadsTheGeneratedFolder)
{
    const std::string folder = test::generatedGroundFolder();
    ASSERT_FALSE(folder.empty());
    TerrainSet set;
    std::string reason;
    ASSERT_TRUE(readTerrainTxt(set, folder, &reason)) << reason;

    EXPECT_EQ(set.folder, folder);
    EXPECT_EQ(set.grid_width, 8u);
    EXPECT_EQ(set.grid_height, 6u);
    EXPECT_EQ(set.cell, 1024.0f);
    EXPECT_EQ(set.origin_x, 10);
    EXPECT_EQ(set.origin_z, -4);
    EXPECT_EQ(set.units, 0.25f);
    EXPECT_TRUE(set.ydown);
    EXPECT_EQ(set.palette_rows, 2u);
    EXPECT_EQ(set.palette_row_base, 16u);
    EXPECT_TRUE(set.palette_vram);
    EXPECT_EQ(set.palette_vram_y, 480u);
    EXPECT_EQ(set.edge_repeat, 2);
    EXPECT_EQ(set.weld_units, 0.5f);
    ASSERT_EQ(set.cover_flags.size(), 1u);
    EXPECT_EQ(set.cover_flags[0].mask, 64u);
    ASSERT_EQ(set.cover_palette.size(), 1u);
    EXPECT_EQ(set.cover_palette[0].lastRow, 41);
    EXPECT_EQ(set.cover_palette[0].limit, 0);
    EXPECT_TRUE(set.bare_ground);
    EXPECT_EQ(set.shadow_skim, 12.0f);
    EXPECT_EQ(set.canopy_aspect, 0.6f);
    EXPECT_EQ(set.relief, "relief.bin");
    EXPECT_EQ(set.relief_data.size(), std::filesystem::file_size(folder + "/relief.bin"));
    ASSERT_EQ(set.pages.size(), 1u);
    EXPECT_EQ(set.pages[0], (std::array<uint8_t, 2>{5, 1}));
    EXPECT_EQ(set.page_texels.size(), 65536u);
    EXPECT_EQ(set.palettes.size(), 32u);
    EXPECT_EQ(set.palettes[1], 5 | 20 << 5 | 4 << 10);
    ASSERT_EQ(set.map.size(), 48u);
    EXPECT_EQ(set.map[0], 0x202); // the high bits ride along
    EXPECT_EQ(set.mapKind(3, 2), 3u);

    ASSERT_EQ(set.kinds.size(), 4u);
    EXPECT_EQ(set.kinds[1].headerWords, (std::array<int16_t, 2>{1, -1}));
    EXPECT_EQ(set.kinds[0].quads[0].cover, kCoverVegetation);
    EXPECT_EQ(set.kinds[1].quads[0].cover, kCoverWater); // by its flags
    EXPECT_EQ(set.kinds[3].quads[0].cover, kCoverBare);
    const TerrainKind& town = set.kinds[2];
    EXPECT_EQ(town.minY, 20.0f);
    EXPECT_EQ(town.maxY, 50.0f);
    EXPECT_TRUE(town.marked);
    EXPECT_EQ(town.quads[0].raise, kRaisePlain);
    EXPECT_EQ(town.quads[0].cover, kCoverUrban);
    EXPECT_EQ(town.quads[1].raise, kRaiseWall); // the file's byte is overwritten

    ASSERT_EQ(set.align.size(), 2u);
    ASSERT_EQ(set.align[0].knots.size(), 2u);
    EXPECT_EQ(set.align[0].knots[0].src, 32.0f); // sorted by src
    EXPECT_TRUE(set.align[1].alongV);
}

// One file of the folder changed, and the read's sentence with {F} standing for the folder.
struct BadFolder {
    const char* name;
    std::function<void(const TempFolder&, const std::string&)> change;
    const char* reason;
};

void writeFile(const std::string& path, const std::string& text)
{
    test::writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A terrain.txt of the generated folder with one line added.
std::function<void(const TempFolder&, const std::string&)> withLine(std::string line)
{
    return [line](const TempFolder&, const std::string& folder) {
        std::vector<uint8_t> text = test::fileBytes(folder + "/terrain.txt");
        text.insert(text.end(), line.begin(), line.end());
        text.push_back('\n');
        test::writeBytes(folder + "/terrain.txt", text);
    };
}

std::function<void(const TempFolder&, const std::string&)> withFile(std::string name, std::string text)
{
    return [name, text](const TempFolder&, const std::string& folder) { writeFile(folder + "/" + name, text); };
}

std::function<void(const TempFolder&, const std::string&)> shortened(std::string name, size_t by)
{
    return [name, by](const TempFolder&, const std::string& folder) {
        std::vector<uint8_t> bytes = test::fileBytes(folder + "/" + name);
        bytes.resize(bytes.size() - by);
        test::writeBytes(folder + "/" + name, bytes);
    };
}

std::function<void(const TempFolder&, const std::string&)> withKinds(std::vector<uint8_t> bytes)
{
    return [bytes](const TempFolder&, const std::string& folder) { test::writeBytes(folder + "/kinds.bin", bytes); };
}

std::vector<uint8_t> quadBytes(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3)
{
    std::vector<uint8_t> quad(32, 0);
    quad[0] = c0;
    quad[1] = c1;
    quad[2] = c2;
    quad[3] = c3;
    return quad;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(TerrainDataTest, RefusesBadFoldersWithTheirSentence)
{
    const test::KindBytes flat{{-32, 0, -32, 32, 0, -32, -32, 0, 32, 32, 0, 32}, {quadBytes(0, 1, 2, 3)}};
    std::vector<uint8_t> countTooLarge = test::kindsBin({flat, flat});
    countTooLarge[8] = 0xFF;
    countTooLarge[9] = 0xFF;
    countTooLarge[10] = 0xFF;
    countTooLarge[11] = 0xFF;
    std::vector<uint8_t> cutInThird = test::kindsBin({flat, flat, flat});
    cutInThird.resize(cutInThird.size() - 1);

    const BadFolder cases[] = {
        {"no terrain.txt", [](const TempFolder&, const std::string& f) { std::filesystem::remove(f + "/terrain.txt"); },
         "cannot read {F}/terrain.txt"},
        {"terrain.txt a folder",
         [](const TempFolder&, const std::string& f) {
             std::filesystem::remove(f + "/terrain.txt");
             std::filesystem::create_directory(f + "/terrain.txt");
         },
         "cannot read {F}/terrain.txt"},
        {"terrain.txt past a mebibyte",
         [](const TempFolder&, const std::string& f) { std::filesystem::resize_file(f + "/terrain.txt", 1u << 21); },
         "cannot read {F}/terrain.txt"},
        {"only comments", withFile("terrain.txt", "# nothing here\n\n   # nor here\n"),
         "{F}/terrain.txt names no grid, cell, page or palette rows"},
        {"a cell of 0", withLine("cell 0"), "{F}/terrain.txt names no grid, cell, page or palette rows"},
        {"an endless cell", withLine("cell inf"), "{F}/terrain.txt names no grid, cell, page or palette rows"},
        {"a cover class of 4", withLine("cover_flags 1 1 4"), "invalid cover_flags in {F}/terrain.txt"},
        {"cover_flags short", withLine("cover_flags 1 1"), "invalid cover_flags in {F}/terrain.txt"},
        {"palette rows backwards", withLine("cover_palette 5 4 1"), "invalid cover_palette in {F}/terrain.txt"},
        {"palette limit past 255", withLine("cover_palette 1 2 1 256"), "invalid cover_palette in {F}/terrain.txt"},
        {"canopy_aspect alone", withLine("canopy_aspect"),
         "invalid canopy_aspect in {F}/terrain.txt (canopy_aspect K, 0-1)"},
        {"shadow_skim past 100", withLine("shadow_skim 100.5"),
         "invalid shadow_skim in {F}/terrain.txt (shadow_skim METRES, 0-100)"},
        {"bare_relief below 1", withLine("bare_relief 0.5"),
         "invalid bare_relief in {F}/terrain.txt (bare_relief SCALE, 1-20)"},
        {"relief_built_margin of 0", withLine("relief_built_margin 0"),
         "invalid relief_built_margin in {F}/terrain.txt (relief_built_margin METRES, over 0, at most 1000)"},
        {"ground_look without a folder", withLine("ground_look  # none"),
         "invalid ground_look in {F}/terrain.txt (ground_look DIR)"},
        {"relief without a file", withLine("relief"), "invalid relief in {F}/terrain.txt (relief FILE)"},
        {"relief out of the folder", withLine("relief ../elsewhere.bin"),
         "invalid relief in {F}/terrain.txt (relief FILE)"},
        {"relief missing", withLine("relief gone.bin"),
         "cannot read {F}/gone.bin, which terrain.txt names as its relief"},
        {"relief past the data files' cap",
         [](const TempFolder& t, const std::string& f) {
             withLine("relief huge.bin")(t, f);
             writeFile(f + "/huge.bin", "");
             std::filesystem::resize_file(f + "/huge.bin", (uintmax_t(1) << 30) + 1); // sparse
         },
         "cannot read {F}/huge.bin, which terrain.txt names as its relief"},
        {"pages.bin a byte short", shortened("pages.bin", 1), "{F}/pages.bin is not 1 pages of 256x256"},
        {"a page more than pages.bin holds", withLine("page 6 1"), "{F}/pages.bin is not 2 pages of 256x256"},
        {"palettes.bin short", shortened("palettes.bin", 2), "{F}/palettes.bin is not 2 rows of 16"},
        {"map.u16 of another grid", withLine("grid 8 7"), "{F}/map.u16 is not 8x7"},
        {"a grid past the file", withLine("grid 1e12 6"), "{F}/map.u16 is not 4294967295x6"},
        {"map.u16 missing", [](const TempFolder&, const std::string& f) { std::filesystem::remove(f + "/map.u16"); },
         "cannot open {F}/map.u16"},
        {"kinds.bin of 8 bytes", withFile("kinds.bin", "TERK\1\0\0\0"), "{F}/kinds.bin is not a tile-kind table"},
        {"kinds.bin of another magic", withFile("kinds.bin", std::string("KRET\1\0\0\0\0\0\0\0", 12)),
         "{F}/kinds.bin is not a tile-kind table"},
        {"kinds.bin version 2", withKinds(test::kindsBin({flat}, 2)),
         "kinds.bin version 2 is not one this build reads"},
        {"kinds.bin cut in its third kind", withKinds(cutInThird), "kinds.bin ends inside kind 3"},
        {"a kind count the file cannot hold", withKinds(countTooLarge), "kinds.bin ends inside kind 3"},
        {"a corner past the vertices", withKinds(test::kindsBin({flat, {flat.vertices, {quadBytes(0, 1, 2, 4)}}})),
         "kind 2 indexes a vertex it does not have"},
        {"align.txt of a bad axis", withFile("align.txt", "align 5 1 0 0 127 127 w 3 4\n"),
         "{F}/align.txt line 1: the axis is u or v"},
        {"align.txt a folder",
         [](const TempFolder&, const std::string& f) {
             std::filesystem::remove(f + "/align.txt");
             std::filesystem::create_directory(f + "/align.txt");
         },
         "cannot read {F}/align.txt"},
    };
    for (const BadFolder& c : cases) {
        TempFolder temp(c.name);
        const std::string folder = temp / "ground";
        ASSERT_TRUE(test::copyGroundFolder(folder));
        c.change(temp, folder);
        TerrainSet set;
        std::string reason;
        EXPECT_FALSE(readTerrainTxt(set, folder, &reason)) << c.name;
        EXPECT_EQ(reason, replaced(c.reason, "{F}", folder)) << c.name;
        EXPECT_FALSE(readTerrainTxt(set, folder, nullptr)) << c.name;
    }
}

TEST(TerrainDataTest, KeysTakeTheirDefaultsAndLastValues)
{
    struct Case {
        const char* text;
        std::function<void(const TerrainSet&)> check;
    };
    const Case cases[] = {
        {"grid 2 2", [](const TerrainSet& s) { EXPECT_TRUE(s.ydown); }},
        {"ydown", [](const TerrainSet& s) { EXPECT_FALSE(s.ydown); }},
        {"ydown 0\nydown 3", [](const TerrainSet& s) { EXPECT_TRUE(s.ydown); }},
        {"palette_vram 7", [](const TerrainSet& s) { EXPECT_FALSE(s.palette_vram); }},
        {"cover_palette 3 9 2",
         [](const TerrainSet& s) {
             ASSERT_EQ(s.cover_palette.size(), 1u);
             EXPECT_EQ(s.cover_palette[0].limit, 0);
         }},
        {"canopy_aspect 1", [](const TerrainSet& s) { EXPECT_EQ(s.canopy_aspect, 1.0f); }},
        {"page 261 -1\npage 2 3",
         [](const TerrainSet& s) {
             ASSERT_EQ(s.pages.size(), 2u);
             EXPECT_EQ(s.pages[0], (std::array<uint8_t, 2>{5, 255}));
         }},
        {"unknown 1 2 3\r\ncell 9 # and a comment\r\n", [](const TerrainSet& s) { EXPECT_EQ(s.cell, 9.0f); }},
    };
    for (const Case& c : cases) {
        TerrainSet set;
        std::string reason;
        EXPECT_TRUE(parseTerrainText(set, "F", c.text, reason)) << c.text << ": " << reason;
        c.check(set);
    }
}

TEST(TerrainDataTest, EdgeCellsRepeatOrHold)
{
    TerrainSet set;
    set.grid_width = set.grid_height = 16;
    set.edge_repeat = 4;
    EXPECT_EQ(set.edgeCell(-1, 16), 3);
    EXPECT_EQ(set.edgeCell(-4, 16), 0);
    EXPECT_EQ(set.edgeCell(16, 16), 12);
    EXPECT_EQ(set.edgeCell(19, 16), 15);
    EXPECT_EQ(set.edgeCell(7, 16), 7);
    // No repeat, or one that is no power of two or longer than a side: the edge holds.
    for (int32_t repeat : {0, -2, 3, 32}) {
        set.edge_repeat = repeat;
        EXPECT_EQ(set.edgeCell(-3, 16), 0) << repeat;
        EXPECT_EQ(set.edgeCell(40, 16), 15) << repeat;
        EXPECT_EQ(set.edgeCell(int64_t(INT32_MIN) - 5, 16), 0) << repeat;
    }
}

TEST(TerrainDataTest, KindsOfTheWorldPastTheMap)
{
    // An 8 x 4 map from world cell (10, -4): column c holds kind c + 1, the high bits riding along.
    TerrainSet set;
    set.grid_width = 8;
    set.grid_height = 4;
    set.origin_x = 10;
    set.origin_z = -4;
    for (uint32_t row = 0; row < 4; ++row)
        for (uint16_t column = 0; column < 8; ++column)
            set.map.push_back(uint16_t(0x200 | (column + 1)));
    set.edge_repeat = 4;
    EXPECT_EQ(set.kindAt(10, -4), 1u);
    EXPECT_EQ(set.kindAt(9, -4), 4u);  // column -1 reads column 3
    EXPECT_EQ(set.kindAt(8, 0), 3u);   // column -2 reads column 2 (and row 4 row 0)
    EXPECT_EQ(set.kindAt(19, -3), 6u); // column W + 1 reads column W - 3
    set.edge_repeat = 0;
    EXPECT_EQ(set.kindAt(9, -4), 1u);
    EXPECT_EQ(set.kindAt(19, -10), 8u);
    set.edge_repeat = 8; // longer than the map's side of 4: no repeat
    EXPECT_EQ(set.kindAt(9, -4), 1u);
    EXPECT_EQ(TerrainSet().kindAt(0, 0), 0u);
}

} // namespace
} // namespace qv
