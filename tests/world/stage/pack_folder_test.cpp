#include "fixture_files.h"
#include "temp_folder.h"
#include "world/stage/archive_cache.h"
#include "world/stage/pack_folder.h"
#include "world/stage/package_folder.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> textBytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(PackFolderTest, FolderPacks)
{
    test::TempFolder folder("pack_folder");
    fs::create_directories(folder / "pack/sub");
    std::ofstream(folder / "pack/manifest.txt") << "manifest 1\n";
    std::ofstream(folder / "pack/sub/a.txt") << "a";
    std::ofstream(folder / "outside.txt") << "no";

    PackFolder pack;
    EXPECT_FALSE(pack.open(folder / "pack", "pack.txt"));
    EXPECT_EQ(pack.reason(), "");
    ASSERT_TRUE(pack.open(folder / "pack", "manifest.txt"));
    EXPECT_TRUE(pack.isFolder());
    std::vector<uint8_t> out;
    std::string reason;
    ASSERT_TRUE(pack.readFile("sub\\a.txt", out, &reason)) << reason;
    EXPECT_EQ(out, textBytes("a"));
    EXPECT_FALSE(pack.readFile("../outside.txt", out, &reason));
    EXPECT_EQ(reason, folder / "pack" + "/../outside.txt is outside " + (folder / "pack"));
    EXPECT_FALSE(pack.readFile("none.txt", out, &reason));
    EXPECT_EQ(reason, "cannot open " + folder / "pack" + "/none.txt");
    EXPECT_FALSE(pack.open(folder / "missing", "manifest.txt"));
}

TEST(PackFolderTest, ArchivePacks)
{
    test::TempFolder folder("pack_zip");
    test::writeBytes(
        folder / "p.zip",
        test::buildZip({{"manifest.txt", textBytes("manifest 1\n")}, {"tex/a.png", textBytes("png")}}).bytes);
    test::writeBytes(folder / "q.zip", test::buildZip({{"other.txt", textBytes("x")}}).bytes);
    std::ofstream(folder / "junk.zip") << "not an archive, though it is long enough";

    PackFolder pack;
    ASSERT_TRUE(pack.open(folder / "p.zip", "manifest.txt"));
    EXPECT_EQ(pack.reason(), "");
    std::vector<uint8_t> out;
    std::string reason;
    ASSERT_TRUE(pack.readFile("tex/a.png", out, &reason));
    EXPECT_EQ(out, textBytes("png"));
    EXPECT_FALSE(pack.readFile("tex\\a.png", out, &reason)) << "names are exact inside a pack";
    EXPECT_EQ(reason, folder / "p.zip" + ": tex\\a.png: no such member");

    EXPECT_TRUE(pack.open(folder / "q.zip", "manifest.txt"));
    EXPECT_EQ(pack.reason(), folder / "q.zip" + " holds no manifest.txt");
    EXPECT_TRUE(pack.open(folder / "junk.zip", "manifest.txt"));
    EXPECT_EQ(pack.reason(), folder / "junk.zip" + ": is not a zip archive (no end record)");
}

TEST(PackageFolderTest, ReadsThroughTheSourceOrInsideTheBase)
{
    test::TempFolder folder("package_folder");
    const std::string base = folder / "planes/jet";
    fs::create_directories(base + "/maps");
    std::ofstream(base + "/aircraft.txt") << "aircraft 1\n";
    std::ofstream(base + "/maps/red.png") << "red";
    std::ofstream(folder / "elsewhere.png") << "elsewhere";

    ArchiveCache archives;
    PackageFolder package;
    package.base = base;
    ASSERT_TRUE(resolveFolderSource(package.source, base, ".model", archives));
    std::vector<uint8_t> out;
    std::string reason;
    ASSERT_TRUE(package.readFile("aircraft.txt", out, &reason)) << reason;
    EXPECT_EQ(out, textBytes("aircraft 1\n"));
    EXPECT_EQ(package.pathOf("maps/./red.png"), base + "/maps/red.png");
    EXPECT_EQ(package.pathOf("maps/blue.png"), "maps/blue.png");

    // A whole path inside the package is read; one outside it is not.
    ASSERT_TRUE(package.readFile(package.pathOf("maps/red.png"), out, &reason)) << reason;
    EXPECT_EQ(out, textBytes("red"));
    const std::string outside = folder / "elsewhere.png";
    EXPECT_FALSE(package.readFile(outside, out, &reason));
    EXPECT_EQ(reason, "cannot read " + outside + " (not in " + base + ")");
    EXPECT_FALSE(package.readFile(base + "/../../elsewhere.png", out, &reason));

    // With an archive standing for the package.
    test::writeBytes(folder / "planes/prop.model", test::buildZip({{"aircraft.txt", textBytes("prop\n")}}).bytes);
    PackageFolder prop;
    prop.base = folder / "planes/prop";
    ASSERT_TRUE(resolveFolderSource(prop.source, prop.base, ".model", archives));
    ASSERT_TRUE(prop.readFile("aircraft.txt", out, &reason));
    EXPECT_EQ(out, textBytes("prop\n"));
    EXPECT_FALSE(prop.readFile("maps/none.png", out, &reason));
    EXPECT_EQ(reason,
              "cannot read maps/none.png (not in " + prop.base + " (in " + (folder / "planes/prop.model") + "))");
}

} // namespace
} // namespace qv
