#include "fixture_files.h"
#include "formats/zip_reader.h"
#include "temp_folder.h"
#include "world/stage/archive_cache.h"
#include "world/stage/folder_source.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

void writeText(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string readText(const FolderSource& source, const std::string& name, std::string* reason)
{
    std::vector<uint8_t> out;
    if (!source.readFile(name, out, reason))
        return "<failed>";
    return std::string(out.begin(), out.end());
}

class FolderSourceTest : public ::testing::Test {
protected:
    test::TempFolder folder{"folder_source"};
    std::string stages = folder / "stages";
    ArchiveCache archives;

    void writeModel(const std::string& path, std::vector<test::ZipEntry> entries)
    {
        fs::create_directories(fs::path(path).parent_path());
        test::writeBytes(path, test::buildZip(entries).bytes);
    }
};

TEST_F(FolderSourceTest, PlainFolderReadsInsideAndRefusesOutside)
{
    writeText(stages + "/x/stage.txt", "stage 1\n");
    writeText(stages + "/x/sky/sun.txt", "sun\n");
    writeText(stages + "/secret.txt", "keep out\n");
    FolderSource source;
    ASSERT_TRUE(resolveFolderSource(source, stages + "/x/", ".model", archives));
    EXPECT_TRUE(source.isFolder);
    EXPECT_EQ(source.path, stages + "/x");
    EXPECT_EQ(source.describe(), stages + "/x");

    std::string reason;
    EXPECT_EQ(readText(source, "stage.txt", &reason), "stage 1\n");
    EXPECT_EQ(readText(source, "sky\\..\\sky/sun.txt", &reason), "sun\n");
    EXPECT_EQ(readText(source, "../secret.txt", &reason), "<failed>");
    EXPECT_EQ(reason, stages + "/x/../secret.txt is outside " + stages + "/x");
    EXPECT_EQ(readText(source, "none.txt", &reason), "<failed>");
    EXPECT_EQ(reason, "cannot open " + stages + "/x/none.txt");

    EXPECT_TRUE(source.holds("stage.txt"));
    EXPECT_FALSE(source.holds("sky"));
    EXPECT_TRUE(source.exists("sky"));
    EXPECT_FALSE(source.exists("../secret.txt"));
    EXPECT_FALSE(source.holds("../secret.txt"));

    FolderSource none;
    EXPECT_EQ(readText(none, "stage.txt", &reason), "<failed>");
    EXPECT_EQ(reason, "no folder is open");
}

TEST_F(FolderSourceTest, ArchiveBesideTheFolderIsPreferred)
{
    writeText(stages + "/x/stage.txt", "from the folder\n");
    writeModel(stages + "/x.model", {{"stage.txt", text("from the archive\n")},
                                     {"ground/terrain.txt", text("terrain 1\n"), true},
                                     {"ground/look/look.txt", text("look 1\n")}});
    FolderSource source;
    ASSERT_TRUE(resolveFolderSource(source, stages + "/x", ".model", archives)) << source.reason;
    EXPECT_FALSE(source.isFolder);
    EXPECT_EQ(source.prefix, "");
    EXPECT_EQ(source.archivePath, stages + "/x.model");
    EXPECT_EQ(source.archiveFolder, stages + "/x");
    EXPECT_EQ(source.describe(), stages + "/x (in " + stages + "/x.model)");

    std::string reason;
    EXPECT_EQ(readText(source, "stage.txt", &reason), "from the archive\n");
    EXPECT_EQ(readText(source, "ground\\terrain.txt", &reason), "terrain 1\n");
    EXPECT_EQ(readText(source, "./ground//look/../terrain.txt", &reason), "terrain 1\n");
    EXPECT_EQ(readText(source, "../y/stage.txt", &reason), "<failed>");
    EXPECT_EQ(reason, stages + "/x/../y/stage.txt is outside " + stages + "/x.model");
    EXPECT_EQ(readText(source, "ground/none.txt", &reason), "<failed>");
    EXPECT_EQ(reason, "cannot read " + stages + "/x/ground/none.txt: " + stages + "/x.model holds no ground/none.txt");

    EXPECT_TRUE(source.exists(""));
    EXPECT_TRUE(source.exists("ground"));
    EXPECT_TRUE(source.exists("ground/look"));
    EXPECT_FALSE(source.exists("a/../.."));
    EXPECT_TRUE(source.holds("ground/terrain.txt"));
    EXPECT_FALSE(source.holds("ground"));
    EXPECT_FALSE(source.holds("Ground/terrain.txt"));
}

TEST_F(FolderSourceTest, ArchiveAboveStandsForASubfolder)
{
    writeModel(stages + "/x.model", {{"ground/terrain.txt", text("terrain 1\n")}});
    FolderSource source;
    ASSERT_TRUE(resolveFolderSource(source, stages + "/x/ground", ".model", archives)) << source.reason;
    EXPECT_EQ(source.prefix, "ground/");
    EXPECT_EQ(source.archiveFolder, "");
    std::string reason;
    EXPECT_EQ(readText(source, "terrain.txt", &reason), "terrain 1\n");
    EXPECT_EQ(readText(source, "../ground/terrain.txt", &reason), "terrain 1\n");
    EXPECT_EQ(readText(source, "../../terrain.txt", &reason), "<failed>");
    EXPECT_EQ(reason, stages + "/x/ground/../../terrain.txt is outside " + stages + "/x.model");

    EXPECT_FALSE(resolveFolderSource(source, stages + "/x/water", ".model", archives));
    EXPECT_EQ(source.reason, stages + "/x.model holds no folder water/ (it stands for " + stages + "/x)");
    EXPECT_FALSE(source.usable());
    EXPECT_FALSE(source.missing);
}

TEST_F(FolderSourceTest, NothingOrABrokenArchive)
{
    FolderSource source;
    EXPECT_FALSE(resolveFolderSource(source, stages + "/nothing", ".model", archives));
    EXPECT_EQ(source.reason,
              "no folder " + stages + "/nothing, and no archive (.model) stands for it or a folder above it");
    EXPECT_TRUE(source.missing);

    writeText(stages + "/bad.model", "this is no archive at all, only words");
    EXPECT_FALSE(resolveFolderSource(source, stages + "/bad", ".model", archives));
    EXPECT_EQ(source.reason, stages + "/bad.model: is not a zip archive (no end record)");
    EXPECT_FALSE(source.missing);
    EXPECT_FALSE(source.usable());

    EXPECT_FALSE(modelPathExists(stages + "/nothing", archives));
    EXPECT_TRUE(modelPathExists(stages + "/bad.model", archives));
}

TEST_F(FolderSourceTest, ReplacedArchiveIsReadAgain)
{
    const std::string model = stages + "/x.model";
    writeModel(model, {{"stage.txt", text("one\n")}});
    FolderSource before;
    ASSERT_TRUE(resolveFolderSource(before, stages + "/x", ".model", archives));
    EXPECT_TRUE(modelPathExists(stages + "/x", archives));
    EXPECT_EQ(archives.archiveFor(model), before.archive) << "unchanged: cached";

    writeModel(model, {{"stage.txt", text("two, longer\n")}, {"more.txt", text("more\n")}});
    FolderSource after;
    ASSERT_TRUE(resolveFolderSource(after, stages + "/x", ".model", archives));
    EXPECT_NE(after.archive, before.archive);
    std::string reason;
    EXPECT_EQ(readText(after, "stage.txt", &reason), "two, longer\n");
    EXPECT_TRUE(after.holds("more.txt"));
    EXPECT_FALSE(before.holds("more.txt")) << "a source made before keeps its directory";
    EXPECT_EQ(readText(before, "stage.txt", &reason), "<failed>");
    EXPECT_EQ(reason, model + ": stage.txt: the archive has changed since its directory was read");
}

} // namespace
} // namespace qv
