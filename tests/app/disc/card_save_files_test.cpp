#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/disc/card_save_files.h"
#include "console/memory_card.h"
#include "core/title_modules.h"
#include "temp_folder.h"

namespace qv {
namespace {

const std::vector<CardRelease> twoReleases = {
    {"ntsc", "save_ntsc.bin", "old.bin", "BASLUS", true},
    {"pal", "save_pal.bin", "old.bin", "BESCES", true},
};

std::vector<std::string> bothSaves(const std::filesystem::path&)
{
    return {"BASLUS-0001RACE", "BESCES-0002RACE"};
}

TEST(CardSaveFilesTest, FileNameFromReleaseOrSerial)
{
    const std::vector<CardRelease> table = {{"ntsc", "racer.bin", "", "", true}};
    struct Case {
        const char* release;
        const char* serial;
        const char* name;
    };
    const Case cases[] = {
        {"ntsc", "SLUS-01234", "racer.bin"},
        {"", "SLUS-01234", "save_SLUS-01234.bin"},
        {"pal", "SC.ES_012.34", "save_SCES_01234.bin"},
        {"", "../..\\ *", "save.bin"},
        {"", "", "save.bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardFileName(table, c.release, c.serial), c.name) << c.serial;
}

TEST(CardSaveFilesTest, ChoiceFollowsSerialUnlessGiven)
{
    test::TempFolder folder;
    const TitleModules titles;
    const std::vector<CardRelease> releases;
    std::string chosen = "save.bin";
    testing::internal::CaptureStdout();
    chooseCardFile(false, folder.root(), titles, releases, "SLUS-00999", chosen);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(chosen, (folder.root() / "save_SLUS-00999.bin").string());

    std::string given = "/somewhere/mine.bin";
    chooseCardFile(true, folder.root(), titles, releases, "SLUS-00999", given);
    EXPECT_EQ(given, "/somewhere/mine.bin");
}

TEST(CardSaveFilesTest, NamesOnCardAreFirstBlocksInOrder)
{
    test::TempFolder folder;
    std::vector<uint8_t> image = formattedCardImage();
    const auto name = [&](uint32_t frame, uint8_t state, const char* text) {
        image[frame * 128] = state;
        std::memcpy(&image[frame * 128 + 10], text, std::strlen(text) + 1);
    };
    name(3, 0x51, "BASLUS-0001");
    name(4, 0x52, "");
    name(1, 0x51, "BESCES-0002");
    name(2, 0xA1, "BASLUS-GONE");
    folder.write("card.bin", std::string(image.begin(), image.end()));
    EXPECT_EQ(namesOnCardFile(folder.root() / "card.bin"), (std::vector<std::string>{"BESCES-0002", "BASLUS-0001"}));
    folder.write("short.bin", std::string(image.begin(), image.end() - 1));
    EXPECT_TRUE(namesOnCardFile(folder.root() / "short.bin").empty());
    EXPECT_TRUE(namesOnCardFile(folder.root() / "missing.bin").empty());
    std::string unformatted(image.begin(), image.end());
    EXPECT_EQ(cardFileNames(unformatted).size(), 2u);
    unformatted[1] = 'X';
    EXPECT_TRUE(cardFileNames(unformatted).empty());
}

TEST(CardSaveFilesTest, EarlierCardCopiedToEveryReleaseAndRemoved)
{
    test::TempFolder folder;
    folder.write("old.bin", "saves");
    const std::vector<std::string> lines = settleEarlierCards(folder.root(), twoReleases, bothSaves);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "old.bin, the card an earlier build kept, holds ntsc's and pal's saves: now save_ntsc.bin "
                        "and save_pal.bin");
    EXPECT_EQ(folder.read("save_ntsc.bin"), "saves");
    EXPECT_EQ(folder.read("save_pal.bin"), "saves");
    EXPECT_FALSE(folder.exists("old.bin"));
}

TEST(CardSaveFilesTest, EarlierCardWhosePlaceIsTakenMovesIntoBackup)
{
    struct Case {
        std::vector<std::string> existing;
        std::string tail;
    };
    const Case cases[] = {
        {{"save_ntsc.bin"},
         ": now save_pal.bin as well; a card of the rest is there already, so old.bin is put aside as "},
        {{"save_ntsc.bin", "save_pal.bin"}, "; a card of each is there already, so old.bin is put aside as "},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        for (const std::string& name : c.existing)
            folder.write(name, "own");
        folder.write("backup/old.bin", "older still");
        folder.write("old.bin", "saves");
        const std::vector<std::string> lines = settleEarlierCards(folder.root(), twoReleases, bothSaves);
        ASSERT_EQ(lines.size(), 1u);
        const std::string aside = (folder.root() / "backup" / "old_2.bin").string();
        EXPECT_EQ(lines[0], "old.bin, the card an earlier build kept, holds ntsc's and pal's saves" + c.tail + aside);
        EXPECT_EQ(folder.read("save_ntsc.bin"), "own");
        EXPECT_EQ(folder.read("save_pal.bin"), c.existing.size() == 2 ? "own" : "saves");
        EXPECT_EQ(folder.read("backup/old_2.bin"), "saves");
        EXPECT_EQ(folder.read("backup/old.bin"), "older still");
        EXPECT_FALSE(folder.exists("old.bin"));
    }
}

TEST(CardSaveFilesTest, CardWithoutMatchingSavesGoesToReleasesNamingIt)
{
    test::TempFolder folder;
    folder.write("old.bin", "x");
    const std::vector<CardRelease> table = {
        {"ntsc", "save_ntsc.bin", "old.bin", "BASLUS", false},
        {"pal", "save_pal.bin", "", "BESCES", true},
    };
    std::vector<std::string> lines = settleEarlierCards(folder.root(), table, namesOnCardFile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "old.bin, the card an earlier build kept, holds no save of a release this build plays, so it "
                        "is ntsc's: now save_ntsc.bin");
    // Nothing left to settle; a missing or folder-shaped earlier card is passed over.
    EXPECT_TRUE(settleEarlierCards(folder.root(), table, namesOnCardFile).empty());
    std::filesystem::create_directories(folder.root() / "old.bin");
    EXPECT_TRUE(settleEarlierCards(folder.root(), table, namesOnCardFile).empty());
}

} // namespace
} // namespace qv
