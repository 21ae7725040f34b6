#include "world/bake/tile_bake.h"

#include "base/format_text.h"
#include "world/bake/bake_key.h"
#include "world/bake/bake_writer.h"
#include "world/bake/ground_bake_cache.h"
#include "world/ground/tile_ground_build.h"
#include "world/terrain/tile_ground.h"

#include "fixture_files.h"
#include "temp_folder.h"
#include "world/terrain/tile_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

// The key's lines after the settings line.
std::string filesAndPack(const std::string& key)
{
    size_t at = 0;
    for (int line = 0; line < 3; ++line)
        at = key.find('\n', at) + 1;
    return key.substr(at);
}

TEST(TileBakeTest, TheKeyNamesTheSettingsTheSixFilesAndThePack)
{
    test::TempFolder temp;
    const std::string folder = (temp.root() / "ground").string();
    test::writeTileFolder(folder, 4);
    TileBuildParams params = test::tileFolderParams();
    const std::string key = tileBakeKeyText(folder, params);
    EXPECT_EQ(key.substr(0, key.find('\n', key.find('\n') + 1) + 1), "format 4\ncode 2e8c5a4f17d9b064\n");
    EXPECT_NE(key.find(strprintf("settings chunk %u ring %d gutter %u atlas %u weld 1 pack 0 side %u\n", params.chunk,
                                 params.ring, params.gutter, params.atlas, params.side)),
              std::string::npos)
        << key;
    const std::string lines = filesAndPack(key);
    EXPECT_EQ(lines.substr(0, 18), "input terrain.txt ");
    EXPECT_EQ(lines.substr(lines.size() - 9), "pack off\n");
    EXPECT_EQ(lines.find("pack.texture"), std::string::npos);

    fs::remove(fs::path(folder) / "align.txt");
    fs::remove(fs::path(folder) / "map.u16");
    const std::string without = tileBakeKeyText(folder, params);
    EXPECT_NE(without.find("input map.u16 unreadable\ninput pages.bin "), std::string::npos) << without;
    EXPECT_NE(without.find("input align.txt none\npack off\n"), std::string::npos) << without;

    params.pack = true;
    EXPECT_EQ(tileBakeKeyText(folder, params).substr(without.size() - 9), "pack none\n");
    std::ofstream(fs::path(folder) / "pack.texture") << "not an archive";
    const std::string unreadable = tileBakeKeyText(folder, params);
    EXPECT_NE(unreadable.find("pack pack.texture unreadable 14 "), std::string::npos) << unreadable;
    fs::last_write_time(fs::path(folder) / "pack.texture",
                        fs::last_write_time(fs::path(folder) / "pack.texture") - std::chrono::seconds(5));
    EXPECT_NE(tileBakeKeyText(folder, params), unreadable) << "touching the pack changes the key";

    EXPECT_EQ(tileBakeName(""), "tiles-ground");
    EXPECT_EQ(tileBakeName("coast"), "tiles-coast");
}

TEST(TileBakeTest, ABuiltTileSetRoundTripsByteForByte)
{
    test::TempFolder temp;
    const std::string folder = (temp.root() / "ground").string();
    test::writeTileFolder(folder, 4);
    const TileBuildParams params = test::tileFolderParams();
    TileGround built;
    std::string error;
    ASSERT_TRUE(buildTileGround(folder, params, built, nullptr, error)) << error;
    ASSERT_TRUE(built.built);
    const std::string key = tileBakeKeyText(folder, params);
    const fs::path first = temp.root() / "first.bin", second = temp.root() / "second.bin";
    uint64_t bytes = 0;
    ASSERT_TRUE(writeTileBake(first, key, built, &error, &bytes)) << error;
    EXPECT_EQ(bytes, fs::file_size(first));

    TileGround read;
    std::string reason;
    ASSERT_TRUE(readTileBake(first, key, read, &reason, nullptr)) << reason;
    EXPECT_EQ(read.cells, built.cells);
    EXPECT_EQ(read.vertices.size(), built.vertices.size());
    EXPECT_EQ(read.chunks.size(), built.chunks.size());
    EXPECT_EQ(read.chunks.back().originX, built.chunks.back().originX);
    EXPECT_EQ(read.chunks.back().firstVertex, built.chunks.back().firstVertex);
    EXPECT_EQ(read.colourTexels, built.colourTexels);
    EXPECT_EQ(read.paletteEntries, built.paletteEntries);
    EXPECT_EQ(read.alignedFaces, built.alignedFaces);
    ASSERT_TRUE(writeTileBake(second, key, read, &error, nullptr)) << error;
    EXPECT_EQ(test::fileBytes(first.string()), test::fileBytes(second.string()));

    // A tile set that was not a finished build is never taken from a bake.
    TileGround unfinished = built;
    unfinished.built = false;
    ASSERT_TRUE(writeTileBake(second, key, unfinished, &error, nullptr)) << error;
    read.cells = 12345;
    EXPECT_FALSE(readTileBake(second, key, read, &reason, nullptr));
    EXPECT_EQ(reason, "it is damaged");
    EXPECT_EQ(read.cells, 12345u) << "a failed read leaves the tile set as it was";
}

TEST(TileBakeTest, TheLoadBuildsAndWritesThenReadsAndRebuildsADamagedBake)
{
    test::TempFolder temp;
    const std::string folder = (temp.root() / "ground").string();
    test::writeTileFolder(folder, 4);
    const TileBuildParams params = test::tileFolderParams();
    const fs::path cache = temp.root() / "cache";
    const fs::path path = bakePathIn(cache, "tiles-coast", bakeKeyHash(tileBakeKeyText(folder, params)));

    TileGround ground;
    std::string result, error;
    ASSERT_TRUE(tileBakeLoadIn(cache, folder, "coast", params, ground, nullptr, result, error)) << error;
    EXPECT_EQ(result.rfind("built (no bake of this ground), and written to " + path.string() + " (", 0), 0u) << result;
    ASSERT_TRUE(fs::exists(path));
    const uint32_t cells = ground.cells;

    TileGround again;
    ASSERT_TRUE(tileBakeLoadIn(cache, folder, "coast", params, again, nullptr, result, error)) << error;
    EXPECT_EQ(result.rfind("read from " + path.generic_string() + " (", 0), 0u) << result;
    EXPECT_EQ(again.cells, cells);

    // A cancel while the bake is read: false, and the file stays.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(tileBakeLoadIn(cache, folder, "coast", params, again, &cancel, result, error));
    EXPECT_EQ(error, "abandoned");
    EXPECT_TRUE(fs::exists(path));

    // A damaged bake is removed and the tile set built and written again.
    fs::resize_file(path, fs::file_size(path) - 1);
    TileGround rebuilt;
    ASSERT_TRUE(tileBakeLoadIn(cache, folder, "coast", params, rebuilt, nullptr, result, error)) << error;
    EXPECT_EQ(result.rfind("built (the bake there could not be read (it is damaged) and was removed), and written", 0),
              0u)
        << result;
    EXPECT_EQ(rebuilt.cells, cells);

    // A changed input gives another key, whose miss names what changed.
    std::ofstream(fs::path(folder) / "align.txt", std::ios::app) << "# a comment\n";
    ASSERT_TRUE(tileBakeLoadIn(cache, folder, "coast", params, rebuilt, nullptr, result, error)) << error;
    EXPECT_EQ(result.rfind("built (the newest bake of this ground is stale: align.txt changed), and written", 0), 0u)
        << result;

    // A folder with no ground fails with the build's reason.
    EXPECT_FALSE(
        tileBakeLoadIn(cache, (temp.root() / "nowhere").string(), "coast", params, rebuilt, nullptr, result, error));
    EXPECT_NE(error.find("terrain.txt"), std::string::npos) << error;
}

} // namespace
} // namespace qv
