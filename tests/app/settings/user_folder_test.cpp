#include "app/settings/user_folder.h"

#include "platform/fake_os.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(UserFolderTest, FindsOrMakesTheFolder)
{
    qv::test::TempFolder tree;
    qv::plat::FakeOs fake(tree.root());
    qv::plat::ScopedOs scoped(fake);

    qv::UserFolder made = qv::findUserFolder("", tree.root() / "work");
    EXPECT_EQ(made.path, tree.root() / "Documents" / "Q9Q");
    EXPECT_TRUE(made.made);
    EXPECT_TRUE(fs::is_directory(made.path));
    EXPECT_FALSE(qv::findUserFolder("", tree.root() / "work").made);

    const qv::UserFolder relative = qv::findUserFolder("mine/q", tree.root() / "work");
    EXPECT_EQ(relative.path, tree.root() / "work" / "mine" / "q");
    EXPECT_TRUE(relative.made);

    tree.write("a-file", "");
    const qv::UserFolder blocked = qv::findUserFolder(tree.path("a-file"), tree.root());
    EXPECT_TRUE(blocked.path.empty());
    EXPECT_TRUE(blocked.why.starts_with("cannot make " + tree.path("a-file") + " (")) << blocked.why;
}

TEST(UserFolderTest, ConfigFolderMustBeAFolder)
{
    qv::test::TempFolder tree;
    EXPECT_EQ(qv::findConfigFolder(""), "");
    EXPECT_EQ(qv::findConfigFolder(tree.root()), "");
    tree.write("config", "");
    EXPECT_EQ(qv::findConfigFolder(tree.root()), "");
    fs::remove(tree.path("config"));
    fs::create_directories(tree.path("config"));
    EXPECT_EQ(qv::findConfigFolder(tree.root()), tree.path("config"));
    EXPECT_EQ(qv::narrowText(L"xinput1_4.dll"), "xinput1_4.dll");
}

TEST(UserFolderTest, FindUserFilesByCommandLine)
{
    struct Case {
        const char* name;
        bool settingsGiven;
        bool memcardGiven;
        bool configFolder;
        const char* log; // "$" stands for the user folder, "@" for the working directory
    };
    const Case cases[] = {
        {"neither", false, false, false,
         "user files: $ (made); no config folder here, so a missing settings file is made from the code\n"},
        {"a config folder", false, false, true,
         "user files: $ (made); a missing settings file is copied from @/config\n"},
        {"only --memcard", false, true, true,
         "user files: $ (made); a missing settings file is copied from @/config\n"},
        {"only --settings", true, false, true, "user files: $ (made)\n"},
        {"both", true, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::TempFolder tree;
        qv::plat::FakeOs fake(tree.root());
        qv::plat::ScopedOs scoped(fake);
        const fs::path work = tree.root() / "work";
        fs::create_directories(c.configFolder ? work / "config" : work);
        const fs::path user = tree.root() / "Documents" / "Q9Q";
        qv::UserFiles files;
        files.settingsPath = c.settingsGiven ? "given.ini" : "";
        files.memcardGiven = c.memcardGiven;
        std::string log;
        qv::findUserFiles(files, work, log);

        std::string expected;
        for (char ch : std::string(c.log))
            expected += ch == '$' ? user.string() : ch == '@' ? work.string() : std::string(1, ch);
        EXPECT_EQ(log, expected);
        EXPECT_EQ(files.settingsPath, c.settingsGiven ? "given.ini" : (user / "settings.ini").string());
        EXPECT_EQ(files.settingsInUserFolder, !c.settingsGiven);
        EXPECT_EQ(files.configFolder, !c.settingsGiven && c.configFolder ? (work / "config").string() : "");
        EXPECT_EQ(files.memcardFolder, c.memcardGiven ? fs::path() : user);
        EXPECT_EQ(fs::exists(user), !(c.settingsGiven && c.memcardGiven));
    }
}

TEST(UserFolderTest, FindUserFilesSetsOlderSettingsAside)
{
    qv::test::TempFolder tree;
    qv::plat::FakeOs fake(tree.root());
    qv::plat::ScopedOs scoped(fake);
    const std::string main = tree.write("mine/settings.ini", "[display]\nwidth = 1\n");
    qv::UserFiles files;
    files.userDirOption = tree.path("mine");
    std::string log;
    qv::findUserFiles(files, tree.root(), log);
    EXPECT_NE(log.find("\nuser files: the settings were from a build that named none of its own"), std::string::npos)
        << log;
    EXPECT_TRUE(log.starts_with("user files: " + tree.path("mine") + "; no config")) << log;
    EXPECT_FALSE(fs::exists(main));
    EXPECT_TRUE(tree.exists("mine/backup/unversioned/settings.ini"));
}

TEST(UserFolderTest, NoUserFolderLeavesTheWorkingDirectorys)
{
    qv::test::TempFolder tree;
    tree.write("blocked", "");
    qv::UserFiles files;
    files.userDirOption = tree.path("blocked");
    std::string log;
    qv::findUserFiles(files, tree.root(), log);
    EXPECT_TRUE(log.starts_with("user files: cannot make " + tree.path("blocked"))) << log;
    EXPECT_TRUE(log.ends_with("; the working directory's are used\n")) << log;
    EXPECT_EQ(files.settingsPath, "");
    EXPECT_EQ(files.configFolder, "");
    EXPECT_FALSE(files.settingsInUserFolder);
    EXPECT_EQ(files.memcardFolder, fs::path());
}
