#include "temp_folder.h"
#include "world/host/lamp_table.h"
#include "world/host/lamp_table_cache.h"
#include "world/stage/archive_cache.h"
#include "world/stage/package_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qv {
namespace {

namespace fs = std::filesystem;

const char* const goodTable = "# a headlamp\n"
                              "h -10 0 10\n"
                              "v 5  1 2 3   # the upper row\n"
                              "v -5 4 8 4\n";

TEST(LampTableTest, ReadsAGoodTableWithRowsSortedAndRuns)
{
    LampTable table;
    table.path = "kart/lamp.txt";
    std::string reason;
    ASSERT_TRUE(table.parse(goodTable, reason)) << reason;
    EXPECT_EQ(table.horizontalAngles, (std::vector<float>{-10, 0, 10}));
    EXPECT_EQ(table.verticalAngles, (std::vector<float>{-5, 5}));
    EXPECT_EQ(table.intensities, (std::vector<float>{4, 8, 4, 1, 2, 3}));
    EXPECT_EQ(table.largest, 8.0f);
    ASSERT_EQ(table.horizontalRuns.size(), 1u);
    EXPECT_EQ(table.horizontalRuns[0].first, -10.0f);
    EXPECT_EQ(table.horizontalRuns[0].step, 10.0f);
    EXPECT_EQ(table.horizontalRuns[0].count, 2u);

    // Several "h" lines add up; a row ends at its first word that is not a number; -0 is
    // no light, not less; 0, 5 ... 90 is one run of 18 steps.
    std::string text = "h";
    for (int a = 0; a <= 45; a += 5)
        text += " " + std::to_string(a);
    text += "\nh";
    for (int a = 50; a <= 90; a += 5)
        text += " " + std::to_string(a);
    text += "\n";
    for (int v : {0, 10}) {
        text += "v " + std::to_string(v);
        for (int i = 0; i < 19; ++i)
            text += i == 0 ? " -0" : " 1";
        text += " then words 7\n";
    }
    ASSERT_TRUE(table.parse(text, reason)) << reason;
    ASSERT_EQ(table.horizontalRuns.size(), 1u);
    EXPECT_EQ(table.horizontalRuns[0].first, 0.0f);
    EXPECT_EQ(table.horizontalRuns[0].step, 5.0f);
    EXPECT_EQ(table.horizontalRuns[0].count, 18u);
    EXPECT_EQ(table.intensities.size(), 38u);
}

TEST(LampTableTest, ATableServesOnlyWithTwoAnglesASideAndAValueForEachPair)
{
    LampTable read;
    std::string reason;
    ASSERT_TRUE(read.parse(goodTable, reason)) << reason;
    struct Case {
        const char* what;
        size_t horizontal;
        size_t vertical;
        size_t values;
        bool unusable;
    };
    const Case cases[] = {
        {"as read", 3, 2, 6, false},           {"one horizontal angle", 1, 2, 2, true},
        {"one vertical angle", 3, 1, 3, true}, {"a value short", 3, 2, 5, true},
        {"a value over", 3, 2, 7, true},       {"empty", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        LampTable table = read;
        table.horizontalAngles.resize(c.horizontal, 20.0f);
        table.verticalAngles.resize(c.vertical, 15.0f);
        table.intensities.resize(c.values, 1.0f);
        EXPECT_EQ(table.isUnusable(), c.unusable) << c.what;
    }
}

TEST(LampTableTest, TheShadersRowsOfATable)
{
    LampTable table;
    std::string reason;
    ASSERT_TRUE(table.parse(goodTable, reason)) << reason;
    std::vector<std::array<float, 4>> rows(3);
    EXPECT_EQ(table.appendRows(rows), 3u);
    ASSERT_EQ(rows.size(), 3u + 14u + 2u);
    EXPECT_EQ(rows[3], (std::array<float, 4>{3, 2, 1, 1}));
    EXPECT_EQ(rows[4], (std::array<float, 4>{-10, 10, -5, 5}));
    EXPECT_EQ(rows[5], (std::array<float, 4>{-10, 0, 0, 0}));
    EXPECT_EQ(rows[6], (std::array<float, 4>{0.1f, 0, 0, 0}));
    EXPECT_EQ(rows[7], (std::array<float, 4>{2, 0, 0, 0}));
    EXPECT_EQ(rows[8], (std::array<float, 4>{}));
    EXPECT_EQ(rows[11], (std::array<float, 4>{-5, 0, 0, 0}));
    EXPECT_EQ(rows[13], (std::array<float, 4>{1, 0, 0, 0}));
    // The cells over the largest, 8: lower and upper horizontal at the lower row, then the upper row.
    EXPECT_EQ(rows[17], (std::array<float, 4>{0.5f, 1.0f, 0.125f, 0.25f}));
    EXPECT_EQ(rows[18], (std::array<float, 4>{1.0f, 0.5f, 0.25f, 0.375f}));
    EXPECT_EQ(lampTableBeam(3, false), 22u);
    EXPECT_EQ(lampTableBeam(3, true), 23u);
}

TEST(LampTableTest, EveryFaultHasItsSentence)
{
    std::string nineSteps = "h 0";
    float at = 0.0f;
    for (int i = 1; i <= 9; ++i)
        nineSteps += " " + std::to_string(at += float(i));
    nineSteps += "\n";
    std::string rows;
    for (int v : {0, 1}) {
        rows += "v " + std::to_string(v);
        for (int i = 0; i < 10; ++i)
            rows += " 1";
        rows += "\n";
    }
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "t.txt: a table needs two horizontal angles and two rows at the least"},
        {"# only a comment\n\n   \n", "t.txt: a table needs two horizontal angles and two rows at the least"},
        {"h 0 1\nv 0 1 1\n", "t.txt: a table needs two horizontal angles and two rows at the least"},
        {"h 0\nv 0 1\nv 1 1\n", "t.txt: a table needs two horizontal angles and two rows at the least"},
        {"h 0 1\n\n# a row\nv\n", "t.txt line 4: a row needs its vertical angle"},
        {"h 0 1\nv up 1 1\n", "t.txt line 2: a row needs its vertical angle"},
        {"h 0 1\nrow 0 1 1\n", "t.txt line 2: row is not a line of a lamp's table (h, v)"},
        {"H 0 1\n", "t.txt line 1: H is not a line of a lamp's table (h, v)"},
        {"h 0 1 1\nv 0 1 1 1\nv 1 1 1 1\n", "t.txt: the horizontal angles do not rise"},
        {"h 0 2 1\nv 0 1 1 1\nv 1 1 1 1\n", "t.txt: the horizontal angles do not rise"},
        {"h 0 1\nv 2.5 1 1 1\nv 1 1 1\n", "t.txt: the row at V 2.500000 is not as long as h"},
        {"h 0 1\nv 0 1 1\nv 1 1 x 1\n", "t.txt: the row at V 1.000000 is not as long as h"},
        {"h 0 1\nv 1 1 1\nv 0 1 1\nv 1 2 2\n", "t.txt: two rows at one vertical angle"},
        {"h 0 1\nv 0 1 1\nv 1 1 -0.5\n", "t.txt: an intensity below nothing"},
        {"h 0 1\nv 0 1 1\nv 1 1 inf\n", "t.txt: an intensity below nothing"},
        {"h 0 1\nv 0 1 1\nv 1 nan 1\n", "t.txt: an intensity below nothing"},
        {"h 0 1\nv 0 0 0\nv 1 0 -0\n", "t.txt: no light in it"},
        {"h 0 nan 1\nv 0 1 1 1\nv 1 1 1 1\n", "t.txt line 1: an angle that is not a finite number"},
        {"h 0 1\nv 0 1 1\nv -inf 1 1\n", "t.txt line 3: an angle that is not a finite number"},
        {"h 0 1\nv nan 1 1\nv 0 1 1\n", "t.txt line 2: an angle that is not a finite number"},
    };
    for (const auto& c : cases) {
        LampTable table;
        table.path = "t.txt";
        std::string reason;
        EXPECT_FALSE(table.parse(c.text, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
    LampTable table;
    table.path = "t.txt";
    std::string reason;
    EXPECT_FALSE(table.parse(nineSteps + rows, reason));
    EXPECT_EQ(reason, "t.txt: its angles are more than 8 runs of even steps a way (the GPU finds a cell by them)");
}

TEST(LampTableCacheTest, ReadsEachFileOnceAndKeepsTablesInsideTheirPackage)
{
    test::TempFolder folder("lamp_table_cache");
    const std::string base = folder / "karts/kart";
    fs::create_directories(base + "/lamps");
    std::ofstream(base + "/lamps/head.txt") << goodTable;
    std::ofstream(base + "/lamps/dark.txt") << "h 0 1\nv 0 0 0\nv 1 0 0\n";
    std::ofstream(folder / "secret.txt") << goodTable;
    ArchiveCache archives;
    PackageFolder package;
    package.base = base;
    ASSERT_TRUE(resolveFolderSource(package.source, base, ".model", archives));

    LampTableCache cache;
    std::string reason;
    auto head = cache.get("lamps/./head.txt", package, &reason);
    ASSERT_TRUE(head) << reason;
    EXPECT_EQ(head->path, base + "/lamps/head.txt");
    EXPECT_EQ(cache.get("lamps/head.txt", package), head);

    // A failed file keeps its sentence and is not read again, even once it is mended.
    EXPECT_FALSE(cache.get("lamps/dark.txt", package, &reason));
    EXPECT_EQ(reason, base + "/lamps/dark.txt: no light in it");
    std::ofstream(base + "/lamps/dark.txt") << goodTable;
    reason.clear();
    EXPECT_FALSE(cache.get("lamps/dark.txt", package, &reason));
    EXPECT_EQ(reason, base + "/lamps/dark.txt: no light in it");

    EXPECT_FALSE(cache.get("lamps/none.txt", package, &reason));
    EXPECT_FALSE(reason.empty());

    // Names that leave the package are never read, whether they climb or are whole paths.
    for (const std::string& name :
         {std::string("../../secret.txt"), folder / "secret.txt", std::string("lamps/../..")}) {
        reason.clear();
        EXPECT_FALSE(cache.get(name, package, &reason)) << name;
        EXPECT_EQ(reason, name + ": a lamp's table is read only from inside its package") << name;
    }
}

} // namespace
} // namespace qv
