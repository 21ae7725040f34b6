#include "app/disc/disc_search.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/disc_fixture.h"

namespace {

using namespace qv::test;
namespace fs = std::filesystem;

qv::DiscSearch search(const TempFolder& temp, const qv::DiscOrder& order = {}, bool acceptUnclaimed = false)
{
    qv::rec::Runtime runtime;
    qv::TitleModules titles;
    registerTestTitle(runtime, titles);
    InFolder here(temp.root());
    return qv::findDiscImage(titles, acceptUnclaimed, qv::liftAcceptance(runtime), order);
}

void makeZip(const TempFolder& temp, const std::string& name, const std::string& member)
{
    const std::string command =
        "python3 -c \"import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').writestr(sys.argv[2], 'x')\" '" +
        temp.path(name) + "' '" + member + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST(DiscSearchTest, TheNearestAcceptedDiscIsTakenUnlessTheOrderWantsAnother)
{
    TempFolder temp;
    makeTestDisc(temp, "near", titleDisc("TEST_000.01", goodExe(), "us"));
    makeTestDisc(temp, "a/b/far", titleDisc("TEST_000.01", goodExe(), "eu"));

    const qv::DiscSearch first = search(temp);
    EXPECT_EQ(first.image, "near.bin"); // the data file, never the cue sheet
    EXPECT_EQ(first.bootFile, "TEST_000.01");
    EXPECT_TRUE(first.message.empty() && first.details.empty() && first.folder.empty());
    EXPECT_TRUE(first.refused.empty());
    EXPECT_EQ(first.listFound(), "  booting near.bin  (TEST-00001, the us release)\n"
                                 "  found   a/b/far.bin  (TEST-00001, the eu release)\n");

    qv::DiscOrder order;
    order.entries = {{"TEST-00009", "us"}, {"TEST-00001", "eu"}};
    const qv::DiscSearch wanted = search(temp, order);
    EXPECT_EQ(wanted.image, "a/b/far.bin");
    ASSERT_EQ(wanted.found.size(), 2u);
    EXPECT_EQ(wanted.found[0].order, 2u);
    EXPECT_EQ(wanted.found[1].order, 1u);
    EXPECT_EQ(wanted.found[1].release, "eu");
}

TEST(DiscSearchTest, EveryRefusedFileGivesItsSentenceAndTheLowestKindsAreTold)
{
    TempFolder temp;
    makeTestDisc(temp, "changed", titleDisc("TEST_000.01", "PS-X EXE another build"));
    makeTestDisc(temp, "nolift", titleDisc("TEST_000.02", goodExe()));
    makeTestDisc(temp, "other", titleDisc("OTHR_999.99", goodExe()));
    makeTestDisc(temp, "ps2", {{"SYSTEM.CNF", "BOOT2 = cdrom0:\\ABCD_123.45;1\r\nVER = 1.00\r\n"}});
    makeTestDisc(temp, "ps2bare", {{"SYSTEM.CNF", "BOOT2 = disc\r\n"}});
    const std::string cooked = makeTestDisc(temp, "cooked", titleDisc("TEST_000.01", goodExe()), "--iso");
    fs::copy_file(cooked + ".iso", temp.path("cookedcopy.bin"));
    fs::remove(cooked + ".cue");
    fs::remove(cooked + ".bin");
    makeTestDisc(temp, "mode1", titleDisc("TEST_000.01", goodExe()), "--mode1");
    fs::remove(temp.path("mode1.cue"));
    makeTestDisc(temp, "nocnf", {{"README.TXT", "no boot here"}});
    const std::string whole = makeTestDisc(temp, "short", titleDisc("TEST_000.01", goodExe()));
    fs::remove(whole + ".cue");
    std::ofstream(whole + ".bin", std::ios::app) << 'x';
    temp.write("loose.bin", std::string(5000, 'j'));
    temp.write("junk.bin", std::string(5000, 'j'));
    temp.write("junk.cue", "FILE \"junk.bin\" BINARY\n  TRACK 01 MODE2/2352\n");
    temp.write("missing.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE2/2352\n");
    temp.write("outside.cue", "FILE \"../near.bin\" BINARY\n  TRACK 01 MODE2/2352\n");
    temp.write("empty.cue", "REM nothing\n");
    temp.write("music.cue", "FILE \"music.raw\" BINARY\n  TRACK 01 AUDIO\n");
    temp.write("game.CHD", "x");
    temp.write("game.7z", "x");
    makeZip(temp, "pack.zip", "Game/Disc.CUE");
    makeZip(temp, "notes.zip", "readme.txt");
    temp.write("notes.txt", "x");

    const qv::DiscSearch result = search(temp);
    EXPECT_TRUE(result.image.empty());
    EXPECT_TRUE(result.found.empty());
    EXPECT_EQ(result.folder, temp.root().lexically_normal().string());
    const struct {
        int kind;
        const char* path;
        std::string message;
    } expected[] = {
        {0, "nolift.bin", "The disc is Test Rally (TEST-00002). This is not supported"},
        {1, "changed.bin", "This version of Test Rally is not supported"},
        {2, "other.bin", "The disc is OTHR-99999. This is not supported"},
        {3, "ps2.bin", "The disc is ABCD-12345, a PlayStation 2 disc. This is not supported"},
        {3, "ps2bare.bin", "The disc is a PlayStation 2 disc. This is not supported"},
        {4, "junk.bin", "The start of the disc is not recognized"},
        {4, "short.bin", "The disc image is not complete"},
        {5, "cooked.iso", ".iso is not supported. Use .cue and .bin format"},
        {5, "cookedcopy.bin", ".iso is not supported. Use .cue and .bin format"},
        {7, "empty.cue", "The cue sheet doesn't point to a disc image"},
        {7, "missing.cue", "The cue sheet points to gone.bin, which is not in its folder"},
        {7, "outside.cue", "The cue sheet points to ../near.bin, which is not in its folder"},
        {8, "game.CHD", ".chd is not supported. Use .cue and .bin format"},
        {9, "nocnf.bin", "The start of the disc is not recognized"},
        {9, "mode1.bin", "The start of the disc is not recognized"},
        {10, "game.7z", ".7z is not supported. Use .cue and .bin format"},
        {10, "pack.zip", ".zip is not supported. Use .cue and .bin format"},
    };
    ASSERT_EQ(result.refused.size(), std::size(expected)) << result.describe();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(result.refused[i].kind, expected[i].kind);
        EXPECT_EQ(result.refused[i].path, expected[i].path);
        EXPECT_EQ(result.refused[i].message, expected[i].message);
    }
    EXPECT_EQ(result.refused[1].detail.rfind("TEST_000.01: 22 bytes, FNV-1a ", 0), 0u) << result.refused[1].detail;
    EXPECT_EQ(result.message, expected[0].message);
    EXPECT_EQ(result.details, expected[1].message + "\n" + expected[2].message);
    const std::string described = result.describe();
    EXPECT_EQ(described.rfind("no disc to boot in " + result.folder + ":\n  nolift.bin: " + expected[0].message +
                                  "\n  changed.bin: " + expected[1].message + "\n      TEST_000.01: 22 bytes",
                              0),
              0u)
        << described;
    EXPECT_TRUE(described.ends_with("\n  pack.zip: .zip is not supported. Use .cue and .bin format")) << described;
}

TEST(DiscSearchTest, AFileHeldOpenForWritingIsRefusedAsOpenElsewhere)
{
    TempFolder temp;
    makeTestDisc(temp, "held", titleDisc("TEST_000.01", goodExe()));
    std::ofstream writer(temp.path("held.bin"), std::ios::binary | std::ios::app);
    const qv::DiscSearch result = search(temp);
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].kind, 6);
    EXPECT_EQ(result.message, "The disc might be open in another program. Close it and try again");
    writer.close();
    EXPECT_EQ(search(temp).image, "held.bin");
}

TEST(DiscSearchTest, AnotherGamesDiscIsTakenOnlyWhenUnclaimedDiscsAreAccepted)
{
    TempFolder temp;
    makeTestDisc(temp, "other", titleDisc("OTHR_999.99", goodExe()));
    makeTestDisc(temp, "second", titleDisc("OTHR_888.88", goodExe()));
    const qv::DiscSearch refused = search(temp);
    EXPECT_TRUE(refused.image.empty());
    EXPECT_EQ(refused.message, "The disc is OTHR-99999. This is not supported");
    EXPECT_EQ(refused.details, "The disc is OTHR-88888. This is not supported");

    const qv::DiscSearch taken = search(temp, {}, true);
    EXPECT_EQ(taken.image, "other.bin");
    EXPECT_EQ(taken.bootFile, "OTHR_999.99");
    EXPECT_TRUE(taken.refused.empty());
}

TEST(DiscSearchTest, NothingFoundSaysSoAndRepeatedSentencesAreToldOnce)
{
    TempFolder temp;
    temp.write("a.txt", "x");
    const qv::DiscSearch none = search(temp);
    EXPECT_EQ(none.message, "No disc found");
    EXPECT_EQ(none.describe(), "No disc found in " + none.folder + " or the folders under it");

    for (const char* name : {"a.chd", "b.chd", "c.chd", "d.chd", "e.chd"})
        temp.write(name, "x");
    const qv::DiscSearch five = search(temp);
    EXPECT_EQ(five.message, ".chd is not supported. Use .cue and .bin format");
    EXPECT_EQ(five.details, "");
    EXPECT_EQ(five.refused.size(), 5u);
    EXPECT_TRUE(five.describe().ends_with("\n  e.chd: .chd is not supported. Use .cue and .bin format"));
}

TEST(DiscSearchTest, TheWalkEntersThreeLevelsOfPlainFoldersInOrderAndNoHiddenOrLinkedOnes)
{
    TempFolder temp;
    for (const char* folder : {"b/x/y/z", "a/q", "a/p", ".hidden/in", "c"})
        fs::create_directories(temp.root() / folder);
    fs::create_directory_symlink(temp.root() / "c", temp.root() / "link");
    std::vector<fs::path> folders;
    {
        InFolder here(temp.root());
        folders = qv::discSearchFolders();
    }
    const std::vector<fs::path> expected{".", "./a", "./b", "./c", "./a/p", "./a/q", "./b/x", "./b/x/y"};
    EXPECT_EQ(folders, expected);

    makeTestDisc(temp, "b/x/y/z/deep", titleDisc("TEST_000.01", goodExe()));
    makeTestDisc(temp, ".hidden/hidden", titleDisc("TEST_000.01", goodExe()));
    makeTestDisc(temp, "c/.dotted", titleDisc("TEST_000.01", goodExe()));
    const qv::DiscSearch result = search(temp);
    EXPECT_EQ(result.image, "c/.dotted.bin");
    EXPECT_EQ(result.found.size(), 1u);
}

TEST(DiscSearchTest, CueSheetsAreReadByTheirCapitalKeywords)
{
    TempFolder temp;
    const std::string sheet = temp.write("s.cue", "TRACK 01 MODE2/2352\r\n"
                                                  "\t FILE \"Disc One.bin\" BINARY\r\n"
                                                  "  TRACK 01 MODE2/2352\r\n"
                                                  "FILE music.bin BINARY\r\n"
                                                  "  TRACK 02 AUDIO\r\n"
                                                  "file lower.bin BINARY\r\n"
                                                  "FILE \"\" BINARY\r\n"
                                                  "FILE sub\\inner.bin BINARY\n"
                                                  "TRACK 03 MODE1/2352\n");
    const std::vector<qv::CueFile> files = qv::cueSheetFiles(sheet);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "Disc One.bin");
    EXPECT_EQ(files[0].path, temp.root() / "Disc One.bin");
    EXPECT_TRUE(files[0].data);
    EXPECT_EQ(files[1].name, "music.bin");
    EXPECT_FALSE(files[1].data);
    EXPECT_EQ(files[2].path, temp.root() / "sub/inner.bin");
    EXPECT_TRUE(files[2].data);
    EXPECT_TRUE(qv::cueSheetFiles(temp.root() / "none.cue").empty());
}

TEST(DiscSearchTest, FormatComplaintsGoByTheLowerCasedExtension)
{
    TempFolder temp;
    makeZip(temp, "image.ZIP", "d.bin");
    makeZip(temp, "short.zip", ".iso");
    temp.write("broken.zip", "not an archive");
    const struct {
        std::string path;
        const char* complaint;
        int kind;
    } cases[] = {
        {"x.PBP", ".pbp is not supported. Use .cue and .bin format", 8},
        {"x.ecm", ".ecm is not supported. Use .cue and .bin format", 8},
        {"x.RAR", ".rar is not supported. Use .cue and .bin format", 10},
        {temp.path("image.ZIP"), ".zip is not supported. Use .cue and .bin format", 10},
        {temp.path("short.zip"), "", 10},
        {temp.path("broken.zip"), "", 10},
        {"x.txt", "", 10},
    };
    for (const auto& c : cases) {
        int32_t kind = -1;
        EXPECT_EQ(qv::formatComplaint(c.path, kind), c.complaint) << c.path;
        EXPECT_EQ(kind, c.kind) << c.path;
    }
}

TEST(DiscSearchTest, IndentedLinesDropEmptyOnes)
{
    EXPECT_EQ(qv::indentLines("one\n\ntwo\n"), "\n      one\n      two");
    EXPECT_EQ(qv::indentLines(""), "");
}

} // namespace
