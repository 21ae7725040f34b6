#include "app/settings/settings_stamp.h"

#include "app/settings/build_id.h"
#include "platform/fake_os.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using qv::SettingsStamp;

namespace {

const std::string older = "2001-02-03 04:05:06 UTC";
const std::string later = "9999-12-31 23:59:59 UTC";

std::string stampLines(const std::string& build, const std::string& date)
{
    return "[settings]\nbuild = " + build + "\nbuild_date = " + date + "\n";
}

} // namespace

TEST(SettingsStampTest, BuildNameAndDateHaveTheirForms)
{
    EXPECT_GE(qv::buildId().size(), 7u);
    EXPECT_EQ(qv::buildId().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE((SettingsStamp{"", qv::buildDate()}.isDated())) << qv::buildDate();
}

TEST(SettingsStampTest, DatedStamps)
{
    EXPECT_TRUE((SettingsStamp{"", "2026-12-16 19:06:00 UTC"}.isDated()));
    EXPECT_FALSE((SettingsStamp{"", "2026-12-1a 19:06:00 UTC"}.isDated()));
    EXPECT_FALSE((SettingsStamp{"", "2026-12-16 19:06:00 GMT"}.isDated()));
    EXPECT_FALSE((SettingsStamp{"", "2026-12-16 19:06:00 UTC "}.isDated()));
    EXPECT_FALSE((SettingsStamp{"", ""}.isDated()));
}

TEST(SettingsStampTest, TheStampTakesTheTextsLineEnds)
{
    qv::test::TempFolder tree;
    const std::string stamped = qv::stampedText("# mine\r\n[display]\r\nwidth = 1\r\n");
    EXPECT_EQ(stamped, "# mine\r\n[display]\r\nwidth = 1\r\n\r\n[settings]\r\nbuild = " + qv::buildId() +
                           "\r\nbuild_date = " + qv::buildDate() + "\r\n");
    EXPECT_EQ(qv::stampedText(stamped), stamped);
    const std::string file = tree.write("settings.ini", stamped);
    const SettingsStamp stamp = qv::readSettingsStamp(file);
    EXPECT_EQ(stamp.build, qv::buildId());
    EXPECT_EQ(stamp.date, qv::buildDate());
    EXPECT_EQ(qv::readSettingsStamp(tree.path("missing.ini")).date, "");
}

TEST(SettingsStampTest, StampingAMadeFile)
{
    qv::test::TempFolder tree;
    qv::plat::FakeOs fake(tree.root());
    qv::plat::ScopedOs scoped(fake);
    const std::string plain = "[display]\r\nwidth = 1\r\n";
    const std::string stamped = qv::stampedText(plain);
    struct Row {
        const char* name;
        const char* text; // null: no file
        bool writeFails;
        const char* note; // the note's start; the path follows it
        bool stampedAfter;
    };
    const Row rows[] = {
        {"a plain file", "[display]\r\nwidth = 1\r\n", false, "", true},
        // Already this build's: nothing is written, so a write that would fail never runs.
        {"a file of this build", nullptr, true, "", true},
        {"a missing file", nullptr, false, "cannot read ", false},
        {"a write that fails", "[display]\r\nwidth = 1\r\n", true, "cannot write this build's name into ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = tree.path(std::string(row.name) + ".ini");
        const bool ofThisBuild = std::string(row.name) == "a file of this build";
        if (row.text || ofThisBuild)
            tree.write(std::string(row.name) + ".ini", row.text ? row.text : stamped);
        if (row.writeFails)
            fake.failNext(qv::plat::FakeOs::Step::write);
        const std::string note = qv::stampBuild(file);
        std::string expected = row.note;
        if (!expected.empty())
            expected += file;
        if (std::string(row.note) == "cannot read ")
            expected += " to write this build's name into it";
        EXPECT_EQ(note, expected);
        EXPECT_EQ(qv::readSettingsStamp(file).date == qv::buildDate(), row.stampedAfter);
        if (row.writeFails && !ofThisBuild) {
            EXPECT_EQ(tree.read(std::string(row.name) + ".ini"), plain) << "a failed write leaves the file as made";
        }
        fake.failNext(qv::plat::FakeOs::Step::write, 0);
    }
    EXPECT_EQ(tree.read("a plain file.ini"), stamped);
}

TEST(SettingsStampTest, ListingAndFreePaths)
{
    qv::test::TempFolder tree;
    for (const char* name : {"settings.ini", "Settings.Modern.INI", "settings.x.ini", "settings..ini",
                             "settings.ini.bak", "other.ini", "settings.ini.tmp-1-2"})
        tree.write(name, "");
    fs::create_directories(tree.path("settings.folder.ini"));
    std::vector<fs::path> expected{tree.root() / "Settings.Modern.INI", tree.root() / "settings.ini",
                                   tree.root() / "settings.x.ini"};
    EXPECT_EQ(qv::listSettingsFiles(tree.root()), expected);
    EXPECT_TRUE(qv::listSettingsFiles(tree.root() / "absent").empty());

    EXPECT_EQ(qv::freePath(tree.root(), "new"), tree.root() / "new");
    tree.write("name.txt", "");
    tree.write("name_2.txt", "");
    EXPECT_EQ(qv::freePath(tree.root(), "name.txt"), tree.root() / "name_3.txt");
    EXPECT_EQ(qv::backupFolder(tree.root()), tree.root() / "backup");
}

TEST(SettingsStampTest, UnstampedSettingsAreSetAsideAsUnversioned)
{
    qv::test::TempFolder tree;
    tree.write("settings.ini", "[display]\nwidth = 1\n");
    tree.write("settings.modern.ini", stampLines("x", later));
    tree.write("backup/unversioned/keep.txt", "an earlier backup");
    const std::string note = qv::setAsideOlderSettings(tree.root());
    const std::string backup = (tree.root() / "backup" / "unversioned_2").string();
    EXPECT_EQ(note, "the settings were from a build that named none of its own, older than this one (" + qv::buildId() +
                        " of " + qv::buildDate() + "): settings.ini, settings.modern.ini moved to " + backup +
                        ", and the settings are made again");
    EXPECT_FALSE(tree.exists("settings.ini"));
    EXPECT_FALSE(tree.exists("settings.modern.ini"));
    EXPECT_EQ(tree.read("backup/unversioned_2/settings.ini"), "[display]\nwidth = 1\n");
    EXPECT_EQ(tree.read("backup/unversioned/keep.txt"), "an earlier backup");
}

TEST(SettingsStampTest, WhichStampDecides)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string backupName; // empty: nothing moves
    };
    const Case cases[] = {
        {"a main file of this build",
         {{"settings.ini", stampLines("old-name", qv::buildDate())}, {"settings.modern.ini", ""}},
         ""},
        {"a main file of a later build", {{"settings.ini", stampLines("x", later)}}, ""},
        {"an older main file", {{"settings.ini", stampLines("v1.2-beta!", older)}}, "2001-02-03_v12beta"},
        {"a long build name",
         {{"settings.ini", stampLines("abcdefghijklmnopqrstuvwxyz", older)}},
         "2001-02-03_abcdefghijklmnop"},
        {"a build name of punctuation", {{"settings.ini", stampLines("-.-", older)}}, "2001-02-03_unnamed"},
        {"a date with a letter", {{"settings.ini", stampLines("x", "2001-0a-03 04:05:06 UTC")}}, "unversioned"},
        {"without a main file the earliest decides",
         {{"settings.advanced.ini", stampLines("late", later)},
          {"settings.modern.ini", stampLines("early", older)},
          {"settings.zz.ini", stampLines("also", older)}},
         "2001-02-03_early"},
        {"without a main file all later", {{"settings.modern.ini", stampLines("late", later)}}, ""},
        {"without a main file one unstamped",
         {{"settings.advanced.ini", stampLines("late", later)}, {"settings.modern.ini", "[settings]\nbuild = x\n"}},
         "unversioned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::TempFolder tree;
        for (const auto& [name, text] : c.files)
            tree.write(name, text);
        const std::string note = qv::setAsideOlderSettings(tree.root());
        if (c.backupName.empty()) {
            EXPECT_EQ(note, "");
            EXPECT_FALSE(tree.exists("backup"));
            continue;
        }
        EXPECT_TRUE(tree.exists("backup/" + c.backupName)) << note;
        for (const auto& [name, text] : c.files) {
            EXPECT_FALSE(tree.exists(name));
            EXPECT_EQ(tree.read("backup/" + c.backupName + "/" + name), text);
        }
    }
}

TEST(SettingsStampTest, ASecondSettingAsideOfTheSameStampGetsAFreshFolder)
{
    qv::test::TempFolder tree;
    tree.write("settings.ini", stampLines("abc", older));
    const std::string first = qv::setAsideOlderSettings(tree.root());
    EXPECT_EQ(first, "the settings were from build abc of " + older + ", older than this one (" + qv::buildId() +
                         " of " + qv::buildDate() + "): settings.ini moved to " +
                         (tree.root() / "backup" / "2001-02-03_abc").string() + ", and the settings are made again");
    tree.write("settings.ini", stampLines("abc", older));
    const std::string second = qv::setAsideOlderSettings(tree.root());
    EXPECT_NE(second.find("2001-02-03_abc_2, and"), std::string::npos) << second;
    EXPECT_TRUE(tree.exists("backup/2001-02-03_abc/settings.ini"));
    EXPECT_TRUE(tree.exists("backup/2001-02-03_abc_2/settings.ini"));
}

TEST(SettingsStampTest, AFailedCopyKeepsTheSettingsAndEveryEarlierBackup)
{
    qv::test::TempFolder tree;
    qv::plat::FakeOs fake(tree.root());
    qv::plat::ScopedOs scoped(fake);
    tree.write("user/settings.ini", stampLines("abc", older));
    tree.write("user/backup/unversioned/settings.ini", "an earlier backup");
    fake.failNext(qv::plat::FakeOs::Step::write);
    const fs::path user = tree.root() / "user";
    const std::string note = qv::setAsideOlderSettings(user);
    const std::string backup = (user / "backup" / "2001-02-03_abc").string();
    EXPECT_TRUE(note.starts_with("the settings are from build abc of " + older +
                                 ", older than this one, but settings.ini cannot be copied into " + backup + " ("))
        << note;
    EXPECT_TRUE(note.ends_with("), so they stay in use")) << note;
    EXPECT_EQ(tree.read("user/settings.ini"), stampLines("abc", older));
    EXPECT_EQ(tree.read("user/backup/unversioned/settings.ini"), "an earlier backup");
    EXPECT_FALSE(fs::exists(backup));
}

TEST(SettingsStampTest, AFailedCopyRemovesOnlyTheFoldersItMade)
{
    qv::test::TempFolder tree;
    qv::plat::FakeOs fake(tree.root());
    qv::plat::ScopedOs scoped(fake);
    tree.write("settings.ini", "");
    tree.write("settings.modern.ini", "");
    fake.failNext(qv::plat::FakeOs::Step::write);
    EXPECT_NE(qv::setAsideOlderSettings(tree.root()), "");
    EXPECT_FALSE(tree.exists("backup"));
    EXPECT_TRUE(tree.exists("settings.ini"));
    EXPECT_TRUE(tree.exists("settings.modern.ini"));
}
