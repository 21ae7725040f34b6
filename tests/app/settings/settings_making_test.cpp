#include "app/settings/build_id.h"
#include "app/settings/graphics_settings.h"
#include "app/settings/settings_files.h"
#include "app/settings/settings_stamp.h"
#include "app/settings/user_folder.h"

#include "platform/fake_os.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using qv::GraphicsSettings;

namespace {

const std::vector<std::string> allFour = {"settings.ini", "settings.console.ini", "settings.modern.ini",
                                          "settings.advanced.ini"};

// A first start in a fresh user folder: the host's steps up to the settings' summary line.
struct FirstStart {
    qv::test::TempFolder tree;
    qv::plat::FakeOs fake{tree.root()};
    qv::plat::ScopedOs scoped{fake};
    qv::UserFiles files;
    GraphicsSettings settings;
    std::string log;

    bool run(std::string& reason, bool& created)
    {
        files.userDirOption = tree.path("user");
        qv::findUserFiles(files, tree.root() / "work", log);
        settings.configFolder = files.configFolder;
        settings.onCopied = qv::stampBuild; // as the host installs it for the user folder
        return settings.load(files.settingsPath, reason, &created);
    }
    std::string user(const std::string& name) const { return tree.path("user/" + name); }
    // The four settings files that carry this build's stamp.
    std::vector<std::string> stamped() const
    {
        std::vector<std::string> found;
        for (const std::string& name : allFour)
            if (qv::readSettingsStamp(user(name)).date == qv::buildDate())
                found.push_back(name);
        return found;
    }
    std::vector<fs::file_time_type> writeTimes() const
    {
        std::vector<fs::file_time_type> times;
        for (const std::string& name : allFour)
            times.push_back(fs::last_write_time(user(name)));
        return times;
    }
};

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

const char* const defaultMainFile =
    "# QUAV Veldan - the settings every mode shares. See docs/SETTINGS.md for every key.\r\n"
    "# `mode` picks the file read over this one: this file's name with the mode\r\n"
    "# before its extension (settings.advanced.ini), holding that mode's backend and\r\n"
    "# [modern] keys. A key named in both is the mode's. console | modern | advanced.\r\n"
    "# Edited by hand or by the settings program; a running player re-reads it on F7,\r\n"
    "# and ~ steps to the next mode.\r\n"
    "\r\n[settings]\r\nmode = console\r\n"
    "\r\n[renderer]\r\nbackend = d3d12\r\nadapter = performance\r\n"
    "\r\n[display]\r\nwidth = 0\r\nheight = 0\r\nfullscreen = off\r\noutput = desktop\r\nvsync = false\r\nvrr = "
    "auto\r\n"
    "max_fps = auto\r\noutput_filter = auto\r\nscaling = integer\r\n"
    "\r\n[input]\r\ngamepad = true\r\nsensitivity = 133\r\ndeadzone = 0\r\ntrigger = 25\r\nrumble = 100\r\n";

} // namespace

TEST(SettingsMakingTest, FirstStartWithoutConfigMakesFourStampedFiles)
{
    FirstStart start;
    fs::create_directories(start.tree.root() / "work");
    std::string reason;
    bool created = false;
    ASSERT_TRUE(start.run(reason, created)) << reason;
    EXPECT_TRUE(created);
    EXPECT_EQ(start.stamped(), allFour);
    const std::string stamp = "build = " + qv::buildId() + "\r\nbuild_date = " + qv::buildDate() + "\r\n";
    const std::string main = start.tree.read("user/settings.ini");
    EXPECT_EQ(main, std::string(defaultMainFile)
                        .insert(std::string(defaultMainFile).find("\r\n\r\n[renderer]"),
                                "\r\n" + stamp.substr(0, stamp.size() - 2)));
    for (const char* mode : {"console", "modern", "advanced"}) {
        const std::string text = start.tree.read(std::string("user/settings.") + mode + ".ini");
        EXPECT_TRUE(text.starts_with(std::string("# QUAV Veldan - the ") + mode + " mode's settings")) << mode;
        EXPECT_TRUE(text.ends_with("\r\n\r\n[settings]\r\n" + stamp)) << mode;
        EXPECT_EQ(count(text, "build_date"), 1) << mode;
    }
    EXPECT_EQ(
        start.tree.read("user/settings.console.ini"),
        "# QUAV Veldan - the console mode's settings, read over the main file's\r\n"
        "# while its `mode` is console. Only what this mode chooses is named;\r\n"
        "# any key in docs/SETTINGS.md may be added, and one not named here takes\r\n"
        "# the main file's value, else its default.\r\n"
        "\r\n[renderer]\r\nbackend = canvas\r\n"
        "\r\n[modern]\r\nsun = console\r\nsky = console\r\nhud = console\r\nterrain = console\r\nwater = console\r\n"
        "aspect = console\r\nobjects = console\r\ntextures = console\r\nmovies = console\r\nlines = console\r\n"
        "motion = console\r\nworld = console\r\ncamera = console\r\n"
        "\r\n[settings]\r\n" +
            stamp);

    const GraphicsSettings& s = start.settings;
    EXPECT_EQ(s.fileMode, "console");
    EXPECT_EQ(s.modeInForce, "console");
    EXPECT_EQ(s.getString("renderer.backend", ""), "canvas");
    EXPECT_EQ(s.fileValues.at("renderer.backend"), "d3d12");
    EXPECT_TRUE(s.notes.empty());
    EXPECT_EQ(qv::settingsSummary(s, created), "settings " + start.user("settings.ini") + " + " +
                                                   start.user("settings.console.ini") +
                                                   " (mode console): created with defaults, 103 keys");

    // The next start finds everything of this build and makes nothing.
    const std::vector<fs::file_time_type> made = start.writeTimes();
    ASSERT_TRUE(start.settings.load(start.files.settingsPath, reason, &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(start.writeTimes(), made);
    EXPECT_EQ(qv::settingsSummary(s, created), "settings " + start.user("settings.ini") + " + " +
                                                   start.user("settings.console.ini") + " (mode console): 103 keys");
    std::string log;
    EXPECT_EQ(qv::setAsideOlderSettings(start.tree.root() / "user"), "");
}

TEST(SettingsMakingTest, FirstStartCopiesWhatTheConfigFolderHas)
{
    FirstStart start;
    const std::string shipped = "[settings]\nmode = advanced\n[display]\nwidth = 1920 ; shipped\n";
    start.tree.write("work/config/settings.ini", shipped);
    start.tree.write("work/config/settings.advanced.ini", "[modern]\nsun = modern\n");
    std::string reason;
    bool created = false;
    ASSERT_TRUE(start.run(reason, created)) << reason;
    EXPECT_EQ(start.stamped(), allFour);
    EXPECT_EQ(start.tree.read("work/config/settings.ini"), shipped);
    EXPECT_EQ(start.tree.read("user/settings.ini"), "[settings]\nmode = advanced\nbuild = " + qv::buildId() +
                                                        "\nbuild_date = " + qv::buildDate() +
                                                        "\n[display]\nwidth = 1920 ; shipped\n");
    EXPECT_TRUE(start.tree.read("user/settings.advanced.ini").starts_with("[modern]\nsun = modern\n\n[settings]\n"));
    EXPECT_TRUE(start.tree.read("user/settings.modern.ini").starts_with("# QUAV Veldan - the modern mode's"));
    EXPECT_EQ(start.settings.getString("modern.sun", ""), "modern");
    EXPECT_EQ(start.settings.getString("display.width", ""), "1920");
    EXPECT_EQ(qv::settingsSummary(start.settings, created).find(": created from config, "),
              qv::settingsSummary(start.settings, created).find(": "));
}

TEST(SettingsMakingTest, AMissingModeFileIsMadeAndAnExistingOneIsLeftAlone)
{
    qv::test::TempFolder tree;
    const std::string main = tree.write("settings.ini", "[settings]\nmode = modern\n");
    tree.write("settings.advanced.ini", "");
    GraphicsSettings s;
    std::string reason;
    bool created = true;
    ASSERT_TRUE(s.load(main, reason, &created)) << reason;
    EXPECT_FALSE(created);
    EXPECT_TRUE(tree.read("settings.modern.ini").starts_with("# QUAV Veldan - the modern mode's settings"));
    EXPECT_EQ(tree.read("settings.advanced.ini"), "");
    EXPECT_FALSE(tree.exists("settings.console.ini"));
    EXPECT_TRUE(s.notes.empty());
    EXPECT_TRUE(s.modeFileCreated);
    EXPECT_EQ(qv::settingsSummary(s, created), "settings " + main + " + " + tree.path("settings.modern.ini") +
                                                   " (mode modern): the mode's file created from its preset, " +
                                                   std::to_string(s.keyOrder.size()) + " keys");
    EXPECT_EQ(tree.read("settings.advanced.ini"), "");
    EXPECT_FALSE(tree.exists("settings.console.ini"));
}

TEST(SettingsMakingTest, AMainFileThatIsThereButCannotBeReadIsKept)
{
    qv::test::TempFolder tree;
    // A link to itself is there, yet opening it fails.
    fs::create_symlink("settings.ini", tree.root() / "settings.ini");
    GraphicsSettings s;
    std::string reason;
    EXPECT_FALSE(s.load(tree.path("settings.ini"), reason));
    EXPECT_TRUE(reason.starts_with("cannot open " + tree.path("settings.ini") + "; it is there but cannot be read"))
        << reason;
    EXPECT_TRUE(fs::is_symlink(tree.root() / "settings.ini"));
    EXPECT_FALSE(tree.exists("settings.console.ini"));
}

TEST(SettingsMakingTest, AMainFileLinkedToAFileThatIsGoneIsKept)
{
    qv::test::TempFolder tree;
    // The settings kept on a drive that is not there: the link's folder is missing too, or
    // there and empty.
    for (const char* target : {"gone/settings.ini", "empty/settings.ini"}) {
        SCOPED_TRACE(target);
        fs::create_directories(tree.root() / "empty");
        fs::remove(tree.root() / "settings.ini");
        fs::create_symlink(target, tree.root() / "settings.ini");
        GraphicsSettings s;
        std::string reason;
        EXPECT_FALSE(s.load(tree.path("settings.ini"), reason));
        EXPECT_EQ(reason, "cannot open " + tree.path("settings.ini") + "; it is a link to " + tree.path(target) +
                              ", which is not there, so it is kept as it is and no settings are made in its place");
        EXPECT_TRUE(fs::is_symlink(tree.root() / "settings.ini"));
        EXPECT_FALSE(tree.exists(target));
        EXPECT_FALSE(tree.exists("settings.console.ini"));
    }
}

TEST(SettingsMakingTest, TheOtherSettingsFilesLinkedToFilesThatAreGoneAreKept)
{
    struct Row {
        const char* name;
        const char* link;
        const char* mainFile; // null: the first start makes it
        bool shippedCopy;     // the config folder holds a copy of the linked file
        bool stamped;
        bool onlyMainNote; // the mode in force is left with only the main file
    };
    const std::vector<Row> rows{
        {"a mode's file written beside a new main file", "settings.modern.ini", nullptr, false, true, false},
        {"the mode in force's file written", "settings.advanced.ini", "[settings]\nmode = advanced\n", false, false,
         true},
        {"the mode in force's file copied", "settings.modern.ini", "[settings]\nmode = modern\n", true, false, true},
        {"the mode in force's file copied and stamped", "settings.modern.ini", "[settings]\nmode = modern\n", true,
         true, true},
        {"the ray-tracing file copied", "settings.raytracing.ini", "[settings]\nmode = console\n", true, false, false},
        {"the ray-tracing file copied and stamped", "settings.raytracing.ini", "[settings]\nmode = console\n", true,
         true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qv::test::TempFolder tree(row.name);
        // The link's folder is there; only its file is gone.
        const std::string target = std::string("elsewhere/") + row.link;
        fs::create_directories(tree.root() / "elsewhere");
        fs::create_symlink(target, tree.root() / row.link);
        if (row.mainFile)
            tree.write("settings.ini", row.mainFile);
        GraphicsSettings s;
        if (row.shippedCopy) {
            tree.write(std::string("config/") + row.link, "[modern]\nhud = off\n");
            s.configFolder = tree.path("config");
        }
        if (row.stamped)
            s.onCopied = qv::stampBuild;
        std::string reason;
        ASSERT_TRUE(s.load(tree.path("settings.ini"), reason)) << reason;
        std::string note = "cannot open " + tree.path(row.link) + "; it is a link to " + tree.path(target) +
                           ", which is not there, so it is kept as it is and no settings are made in its place";
        if (row.onlyMainNote)
            note += "; only " + tree.path("settings.ini") + " is in force";
        EXPECT_EQ(s.notes, std::vector<std::string>{note});
        EXPECT_TRUE(fs::is_symlink(tree.root() / row.link));
        EXPECT_FALSE(tree.exists(target));
    }
}

TEST(SettingsMakingTest, AFailedWriteOfTheMainFileFailsAndLeavesNothing)
{
    qv::test::TempFolder tree;
    qv::plat::FakeOs fake(tree.root());
    qv::plat::ScopedOs scoped(fake);
    fake.failNext(qv::plat::FakeOs::Step::write);
    GraphicsSettings s;
    std::string reason;
    EXPECT_FALSE(s.load(tree.path("settings.ini"), reason));
    EXPECT_EQ(reason, "cannot write " + tree.path("settings.ini"));
    EXPECT_TRUE(fs::is_empty(tree.root()));
    EXPECT_EQ(s.getString("renderer.backend", ""), "classic") << "the key table still fills the store";
}

TEST(SettingsMakingTest, ModeFilesThatCannotBeMadeAreNotesNotFailures)
{
    qv::test::TempFolder tree;
    qv::plat::FakeOs fake(tree.root());
    qv::plat::ScopedOs scoped(fake);
    GraphicsSettings s;
    // The main file's write works; the three modes' files' writes after it fail.
    fake.failNext(qv::plat::FakeOs::Step::write, 3, 1);
    std::string reason;
    ASSERT_TRUE(s.load(tree.path("settings.ini"), reason)) << reason;
    EXPECT_EQ(s.notes, (std::vector<std::string>{"cannot write " + tree.path("settings.console.ini"),
                                                 "cannot write " + tree.path("settings.modern.ini"),
                                                 "cannot write " + tree.path("settings.advanced.ini")}));
    // The mode in force gets its file at the reading, once writing works again.
    EXPECT_EQ(s.modeInForce, "console");
    EXPECT_TRUE(tree.exists("settings.console.ini"));
    EXPECT_FALSE(tree.exists("settings.modern.ini"));
}

TEST(SettingsMakingTest, ACopyNeverGoesOverAFile)
{
    qv::test::TempFolder tree;
    const std::string from = tree.write("config/settings.ini", "shipped");
    const std::string to = tree.write("settings.ini", "mine");
    std::string reason;
    EXPECT_FALSE(qv::copySettingsFile(from, to, reason));
    EXPECT_TRUE(reason.starts_with("cannot copy " + from + " to " + to + ": ")) << reason;
    EXPECT_EQ(tree.read("settings.ini"), "mine");
    EXPECT_FALSE(qv::copySettingsFile(tree.path("config/none.ini"), tree.path("none.ini"), reason));
    EXPECT_EQ(reason, "cannot copy " + tree.path("config/none.ini") + " to " + tree.path("none.ini") +
                          ": cannot open " + tree.path("config/none.ini"));
    EXPECT_FALSE(tree.exists("none.ini"));
}
