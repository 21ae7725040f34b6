#include "app/startup/host_setup.h"

#include "app/settings/build_id.h"
#include "app/settings/settings_stamp.h"
#include "app/startup/host_fixture.h"
#include "platform/fake_os.h"
#include "platform/gfx/vk/vulkan_raster_threads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

using qv::test::HostFixture;

namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The listing's lines that name one of the keys, with the first and the last line.
std::string listingLines(const std::string& listing, std::initializer_list<const char*> keys)
{
    std::string kept;
    size_t at = 0;
    while (at < listing.size()) {
        const size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at + 1);
        bool keep = line.starts_with("file ") || line.starts_with("renderer now: ");
        for (const char* key : keys)
            keep = keep || line.starts_with(std::string("  ") + key + " ");
        if (keep)
            kept += line;
        at = end + 1;
    }
    return kept;
}

// Runs the settings command for each line and writes what it answers, as a session on the
// debug port would show it.
std::string session(HostFixture& f, std::initializer_list<const char*> commands)
{
    std::string transcript;
    for (const char* command : commands) {
        std::string reply;
        bool ok = false;
        f.printed([&] { ok = f.host.settingsCommand(command, reply); });
        if (std::string(command).empty())
            reply = listingLines(reply, {"display.vsync", "debug.example", "modern.objects", "renderer.rt_gi"});
        transcript += std::string("> settings ") + command + "\n" + (ok ? "" : "error: ") + reply;
        if (!reply.ends_with("\n"))
            transcript += "\n";
    }
    return replaceAll(transcript, f.folder.root().string(), "<dir>");
}

} // namespace

TEST(HostSetupSettingsTest, TheSettingsCommandShowsSetsAndReloads)
{
    HostFixture f("[settings]\nmode = modern\n[display]\nvsync = false\n");
    f.start();
    EXPECT_EQ(session(f, {"set display.vsync on", "set debug.example  two words  ", "set modern.aircraft plane",
                          "set renderer.rt_gi true", "set", "set display.vsync", "setx", "Mode", "", "reload", ""}),
              R"(> settings set display.vsync on
display.vsync = on
  in force from the next frame; the file on disk is unchanged
> settings set debug.example  two words  
debug.example = two words   (a key this file did not have)
  in force from the next frame; the file on disk is unchanged
> settings set modern.aircraft plane
modern.aircraft = plane   (a key this file did not have)
  in force from the next frame; the file on disk is unchanged
> settings set renderer.rt_gi true
error: renderer.rt_gi stays false: fixed at false by mode modern: the modern mode traces nothing
> settings set
error: settings set KEY VALUE
> settings set display.vsync
error: settings set KEY VALUE
> settings setx
error: settings [reload | set KEY VALUE | mode [NAME | next | file] | hud [NAME | next | file]]
> settings Mode
error: settings [reload | set KEY VALUE | mode [NAME | next | file] | hud [NAME | next | file]]
> settings 
file <dir>/settings.ini + <dir>/settings.modern.ini (mode modern)
  display.vsync = on                            set, in memory only
  modern.objects = plane                        set, in memory only
  renderer.rt_gi = false                        fixed by mode modern
  debug.example = two words                     set, in memory only
renderer now: classic
> settings reload
settings re-read from <dir>/settings.ini + <dir>/settings.modern.ini (mode modern): 109 keys; renderer classic
> settings 
file <dir>/settings.ini + <dir>/settings.modern.ini (mode modern)
  display.vsync = false                         <dir>/settings.ini
  modern.objects = modern                       <dir>/settings.modern.ini
  renderer.rt_gi = false                        fixed by mode modern
renderer now: classic
)");
    EXPECT_EQ(f.recalls.front(), "the settings command");
}

TEST(HostSetupSettingsTest, AFailedReloadLeavesEverythingInForce)
{
    HostFixture f("[display]\nvsync = false\n");
    f.host.hooks.reloadControls = [] { return std::string("keys re-read from controls.txt"); };
    f.start();
    std::string reply;
    ASSERT_TRUE(f.host.settingsCommand("set display.vsync on", reply));
    f.folder.write("settings.ini", "[display]\nvsync = true\nwidth = 800\n");

    // The main file turned into something that cannot be read: the store in force stays.
    std::filesystem::rename(f.folder.path("settings.ini"), f.folder.path("kept.ini"));
    std::filesystem::create_directory(f.folder.path("settings.ini"));
    std::string answer;
    EXPECT_EQ(f.printed([&] { EXPECT_FALSE(f.host.reloadSettings(answer)); }), "");
    EXPECT_TRUE(answer.ends_with(" - the settings in force are unchanged\nkeys re-read from controls.txt")) << answer;
    EXPECT_EQ(f.host.settings.values.at("display.vsync"), "on");
    EXPECT_EQ(f.host.settings.values.at("display.width"), "0");
    EXPECT_EQ(f.recalls.back(), "the settings read again");

    // Readable again: the fresh store replaces the one in force, values set in memory gone.
    std::filesystem::remove(f.folder.path("settings.ini"));
    std::filesystem::rename(f.folder.path("kept.ini"), f.folder.path("settings.ini"));
    f.printed([&] { EXPECT_TRUE(f.host.reloadSettings(answer)); });
    EXPECT_EQ(answer, "settings re-read from " + f.host.settingsPath + ": " +
                          std::to_string(f.host.settings.keyOrder.size()) +
                          " keys; renderer classic\nkeys re-read from controls.txt");
    EXPECT_EQ(f.host.settings.values.at("display.vsync"), "true");
    EXPECT_EQ(f.host.settings.values.at("display.width"), "800");
}

TEST(HostSetupSettingsTest, AReloadThatNamesAnotherBackendSaysSoAndListsTheNotes)
{
    HostFixture f("");
    f.start();
    f.folder.write("settings.ini", "[settings]\nmode = Night\n[renderer]\nbackend = canvas\n");
    std::string answer;
    f.printed([&] { EXPECT_TRUE(f.host.reloadSettings(answer)); });
    const std::string main = f.host.settingsPath;
    EXPECT_EQ(answer, "settings re-read from " + main + ": " + std::to_string(f.host.settings.keyOrder.size()) +
                          " keys; renderer canvas (switched)\nsettings: mode 'night' has no file " +
                          f.folder.path("settings.night.ini") +
                          " and is not console, modern or advanced, so none was made; only " + main + " is in force");
}

TEST(HostSetupSettingsTest, TildeStepsThroughTheModes)
{
    HostFixture f("[settings]\nmode = console\n[renderer]\nbackend = d3d12\n");
    f.start();
    for (const char* mode : {"modern", "advanced", "console", "modern"}) {
        std::string text;
        f.printed([&] { EXPECT_TRUE(f.host.changeMode("next", text)); });
        EXPECT_EQ(f.host.settings.modeInForce, mode) << text;
        EXPECT_EQ(f.host.settings.heldMode, mode);
        EXPECT_EQ(f.recalls.back(), "a change of mode");
    }
    // On a backend without the advanced mode the step passes over it.
    std::string reply;
    f.printed([&] { ASSERT_TRUE(f.host.selectRenderer("d3d11", reply)); });
    std::string text;
    f.printed([&] { EXPECT_TRUE(f.host.changeMode("next", text)); });
    EXPECT_EQ(f.host.settings.modeInForce, "console");
    // From a mode of another word the step goes to console.
    f.folder.write("settings.night.ini", "");
    f.printed([&] { EXPECT_TRUE(f.host.changeMode(" Night", text)); });
    EXPECT_EQ(f.host.settings.modeInForce, "night");
    f.printed([&] { EXPECT_TRUE(f.host.changeMode("next", text)); });
    EXPECT_EQ(f.host.settings.modeInForce, "console");
}

TEST(HostSetupSettingsTest, BadModeWordsChangeNothing)
{
    HostFixture f("[settings]\nmode = modern\n");
    f.start();
    for (const char* word : {"a.b", "raytracing", "controls"}) {
        std::string text;
        EXPECT_FALSE(f.host.changeMode(word, text));
        EXPECT_EQ(text, "settings mode NAME | next | file   (NAME: console, modern, advanced, or any word with a file)"
                        " - the mode and the settings in force are unchanged");
        EXPECT_EQ(f.host.settings.heldMode, "");
    }
    std::string text;
    f.printed([&] { EXPECT_TRUE(f.host.changeMode("file", text)); });
    EXPECT_EQ(f.host.settings.modeInForce, "modern");
}

TEST(HostSetupSettingsTest, EqualsAlternatesTheHudAndFileLetsTheFilesDecide)
{
    HostFixture f("");
    f.start();
    const std::string classicTail = "; the classic backend draws the game's own HUD whatever this says";
    const std::string heldTail = ", held for this session (`settings hud file` lets the files decide again)";
    for (const char* hud : {"advanced", "modern", "advanced"}) {
        std::string text;
        EXPECT_TRUE(f.host.changeHud("next", text));
        EXPECT_EQ(text, std::string("HUD ") + hud + heldTail + classicTail);
        EXPECT_EQ(f.host.settings.values.at("modern.hud"), hud);
        EXPECT_EQ(f.host.settings.fileHud, "console");
        EXPECT_EQ(f.recalls.back(), "a change of HUD");
    }
    EXPECT_EQ(f.host.settings.describeHud(),
              "modern.hud = advanced   held for this session by the = key or `settings hud` (`settings hud file` gives "
              "the files the say again)\n  the files say console\n");

    // Letting go of the hold reads the files again.
    std::string text;
    f.printed([&] { EXPECT_TRUE(f.host.changeHud("file", text)); });
    EXPECT_TRUE(text.starts_with("settings re-read from ")) << text;
    EXPECT_TRUE(text.ends_with("\nHUD console, the files' (default)" + classicTail)) << text;
    // With no hold, file reads nothing again.
    EXPECT_TRUE(f.host.changeHud("file", text));
    EXPECT_EQ(text, "HUD console, the files' (default)" + classicTail);
    EXPECT_FALSE(f.host.changeHud("big", text));
    EXPECT_EQ(text, "settings hud [console | modern | advanced | next | file]");
}

TEST(HostSetupSettingsTest, TheModeListing)
{
    HostFixture f("[settings]\nmode = advanced\n[renderer]\nbackend = d3d11\n");
    f.start();
    std::string reply;
    EXPECT_TRUE(f.host.settingsCommand("mode", reply));
    EXPECT_EQ(replaceAll(reply, f.folder.root().string(), "<dir>"),
              R"(mode modern (<dir>/settings.modern.ini)
  the file says advanced
  advanced is held back, modern drawn in its place and ~ stepping over it: d3d11 draws the console's and the modern mode only: the advanced mode is Direct3D 12's (it was asked for)
  console   <dir>/settings.console.ini   (not made yet)
  modern    <dir>/settings.modern.ini   <- in force
  advanced  <dir>/settings.advanced.ini   (held back)
)");
}

TEST(HostSetupSettingsTest, TheCommandLinesFullScreenLastsUntilF7OrAChangeOfMode)
{
    HostFixture f("[renderer]\nbackend = d3d11\n");
    f.host.display.fullscreenOverride = "borderless";
    f.start();
    std::string text;
    f.printed([&] {
        EXPECT_TRUE(f.host.changeHud("next", text));
        EXPECT_TRUE(f.host.changeHud("file", text));
        EXPECT_TRUE(f.host.selectRenderer("canvas", text));
    });
    EXPECT_EQ(f.host.display.fullscreenOverride, "borderless");
    f.printed([&] { EXPECT_TRUE(f.host.reloadSettings(text)); });
    EXPECT_EQ(f.host.display.fullscreenOverride, "");

    f.host.display.fullscreenOverride = "exclusive";
    f.printed([&] { EXPECT_TRUE(f.host.changeMode("modern", text)); });
    EXPECT_EQ(f.host.display.fullscreenOverride, "");
}

TEST(HostSetupSettingsTest, FollowingTheBackendWithNothingToFollowDoesNothing)
{
    HostFixture f("[settings]\nmode = modern\n");
    f.start();
    std::string text = "as it was";
    EXPECT_EQ(f.printed([&] { f.host.followBackend(&text); }), "");
    EXPECT_EQ(f.printed([&] { f.host.followBackend(nullptr); }), "");
    EXPECT_EQ(text, "as it was");
}

// The mode the settings start the run in names the software driver's rasterising threads:
// the advanced mode half the cores, the others a quarter, the command line's mode over the
// file's; the adapters keep what was named, and a count the user named is kept as theirs.
TEST(HostSetupSettingsTest, TheModeTheRunStartsInNamesTheSoftwareDriversThreads)
{
    const uint32_t cores = std::thread::hardware_concurrency();
    if (qv::plat::gfx::softwareRasterThreads(cores, true) == qv::plat::gfx::softwareRasterThreads(cores, false))
        GTEST_SKIP() << "a machine of four cores or fewer names one count in every mode, or none";
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string kept = before ? before : "";
    struct Case {
        const char* fileMode;
        const char* commandMode;
        bool advanced;
    };
    for (const Case& c : {Case{"advanced", "", true}, Case{"modern", "", false}, Case{"console", "", false},
                          Case{"modern", "advanced", true}, Case{"advanced", "modern", false}}) {
        unsetenv("LP_NUM_THREADS");
        HostFixture f(std::string("[settings]\nmode = ") + c.fileMode + "\n");
        f.host.modeOption = c.commandMode;
        testing::internal::CaptureStdout();
        std::string reason;
        EXPECT_TRUE(f.host.readSettings(reason)) << reason;
        testing::internal::GetCapturedStdout();
        const char* named = std::getenv("LP_NUM_THREADS");
        ASSERT_NE(named, nullptr) << c.fileMode << " " << c.commandMode;
        EXPECT_EQ(std::string(named), std::to_string(qv::plat::gfx::softwareRasterThreads(cores, c.advanced)))
            << c.fileMode << " " << c.commandMode;
        // The adapters the devices are made on hold what was named and for which mode.
        EXPECT_EQ(f.host.adapters.rasterThreads.named, qv::plat::gfx::softwareRasterThreads(cores, c.advanced));
        EXPECT_EQ(f.host.adapters.rasterThreads.advancedMode, c.advanced) << c.fileMode << " " << c.commandMode;
    }
    // A user's own count equal to the console and modern modes' quarter, in a run that starts
    // in the advanced mode: the program names nothing, and says the count is the user's.
    const std::string quarter = std::to_string(qv::plat::gfx::softwareRasterThreads(cores, false));
    setenv("LP_NUM_THREADS", quarter.c_str(), 1);
    HostFixture f("[settings]\nmode = advanced\n");
    testing::internal::CaptureStdout();
    std::string reason;
    EXPECT_TRUE(f.host.readSettings(reason)) << reason;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.host.adapters.rasterThreads.named, 0u);
    EXPECT_EQ(qv::plat::gfx::softwareRasterThreadsText(f.host.adapters.rasterThreads),
              "lavapipe rasterises on the threads LP_NUM_THREADS names (" + quarter + ")");
    if (kept.empty())
        unsetenv("LP_NUM_THREADS");
    else
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
}

TEST(HostSetupSettingsTest, SettingsMadeInTheUserFolderCarryThisBuildsStamp)
{
    const char* files[] = {"settings.ini", "settings.console.ini", "settings.modern.ini", "settings.advanced.ini"};
    for (bool inUserFolder : {true, false}) {
        SCOPED_TRACE(inUserFolder ? "the user folder" : "a file named on the command line");
        HostFixture f("");
        std::filesystem::remove(f.host.settingsPath);
        f.host.settingsInUserFolder = inUserFolder;
        testing::internal::CaptureStdout();
        std::string reason;
        EXPECT_TRUE(f.host.readSettings(reason)) << reason;
        testing::internal::GetCapturedStdout();
        for (const char* name : files)
            EXPECT_EQ(qv::readSettingsStamp(f.folder.path(name)).date == qv::buildDate(), inUserFolder) << name;
        EXPECT_TRUE(f.host.settings.notes.empty());
    }
    // The main file is written, its stamp's write fails: the run goes on with a note.
    HostFixture f("");
    std::filesystem::remove(f.host.settingsPath);
    f.host.settingsInUserFolder = true;
    qv::plat::FakeOs fake(f.folder.root());
    qv::plat::ScopedOs scoped(fake);
    fake.failNext(qv::plat::FakeOs::Step::write, 1, 1);
    testing::internal::CaptureStdout();
    std::string reason;
    EXPECT_TRUE(f.host.readSettings(reason)) << reason;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.host.settings.notes,
              std::vector<std::string>{"cannot write this build's name into " + f.host.settingsPath});
    EXPECT_EQ(qv::readSettingsStamp(f.host.settingsPath).date, "");
    EXPECT_EQ(qv::readSettingsStamp(f.folder.path("settings.modern.ini")).date, qv::buildDate());
}
