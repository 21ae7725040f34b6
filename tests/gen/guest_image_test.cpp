#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "guest_image.h"

namespace {

using namespace qv::gen;

class LiftFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("qv_lift_files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string write(const char* name, const std::string& text)
    {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << text;
        return path.string();
    }
    std::filesystem::path folder;
};

TEST_F(LiftFilesTest, SeedAndIndirectTargetLinesWithCommentsNamesAndOverlays)
{
    std::vector<SeedEntry> seeds;
    std::map<uint32_t, std::vector<uint32_t>> cases;
    std::string reason;
    ASSERT_TRUE(readSeeds(
        write("seeds.txt", "# seeds\n\n80012340\r\n0x80012400 draw_menu # menu\n80120000 race @ov1\n"), seeds, reason))
        << reason;
    ASSERT_TRUE(
        readIndirectTargets(write("indirect.txt", "8004A1C0\n80031F44 -> 80031F60 0x80031F80\n"), seeds, cases, reason))
        << reason;
    ASSERT_EQ(seeds.size(), 4u);
    EXPECT_EQ(seeds[0].address, 0x80012340u);
    EXPECT_EQ(seeds[1].name, "draw_menu");
    EXPECT_EQ(seeds[2].overlay, "ov1");
    EXPECT_EQ(seeds[3].address, 0x8004A1C0u);
    EXPECT_EQ(cases[0x80031F44], (std::vector<uint32_t>{0x80031F60, 0x80031F80}));
}

TEST_F(LiftFilesTest, TheDebuggersExecTargetsAreSeedsByWordOrCasesOfTheirJump)
{
    std::vector<SeedEntry> seeds;
    std::map<uint32_t, std::vector<uint32_t>> cases;
    std::string reason;
    ASSERT_TRUE(readIndirectTargets(write("exec.txt", "# header\n80020000 word=3C198002   # x5\n"
                                                      "80020010 word=03E00008 jr=80020008   # x1\n"
                                                      "80020018 word=03E00008 jr=80020008   # x1\n"
                                                      "80020010 word=03E00008 jr=80020008\n"),
                                    seeds, cases, reason))
        << reason;
    ASSERT_EQ(seeds.size(), 1u);
    EXPECT_EQ(seeds[0].address, 0x80020000u);
    EXPECT_TRUE(seeds[0].matchWord);
    EXPECT_EQ(seeds[0].word, 0x3C198002u);
    EXPECT_EQ(cases, (std::map<uint32_t, std::vector<uint32_t>>{{0x80020008, {0x80020010, 0x80020018}}}));
    for (const char* bad :
         {"80020000 word=\n", "80020000 word=3C19800G\n", "80020002 word=0\n", "80020000 word=0 jr=80020002\n",
          "80020000 word=0 site=80020000\n", "80020000 word=0 jr=80020000 x\n"})
        EXPECT_FALSE(readIndirectTargets(write("bad.txt", bad), seeds, cases, reason)) << bad;
}

TEST_F(LiftFilesTest, ABadLineIsNamedWithItsNumber)
{
    struct Case {
        const char* text;
        const char* line;
    };
    for (const Case& c : {Case{"80010000\n8001000G\n", "line 2"}, Case{"80010002\n", "line 1"},
                          Case{"80010000 a b c\n", "line 1"}, Case{"\n\n80031F44 -> 80031F61\n", "line 3"}}) {
        std::vector<SeedEntry> seeds;
        std::map<uint32_t, std::vector<uint32_t>> cases;
        std::string reason;
        EXPECT_FALSE(readIndirectTargets(write("bad.txt", c.text), seeds, cases, reason)) << c.text;
        EXPECT_NE(reason.find(c.line), std::string::npos) << reason;
    }
    std::vector<SeedEntry> seeds;
    std::string reason;
    EXPECT_FALSE(readSeeds((folder / "missing.txt").string(), seeds, reason));
    EXPECT_NE(reason.find("can't be opened"), std::string::npos);
}

} // namespace
