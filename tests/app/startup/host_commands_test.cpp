#include "app/debug/debug_host.h"
#include "app/recordings/run_files.h"
#include "app/startup/host_setup.h"
#include "console/system.h"
#include "core/operands.h"
#include "core/title_module.h"

#include "app/startup/host_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using qv::DebugHost;
using qv::test::HostFixture;

namespace {

struct CommandHost : HostFixture {
    DebugHost debug;

    CommandHost() : HostFixture("[display]\nvsync = false\n") { host.addCommands(debug); }

    bool run(const std::string& name, const std::string& arguments, std::string& reply)
    {
        reply.clear();
        debug.beforeCommand();
        for (const DebugHost::Command& command : debug.commands)
            if (command.name == name)
                return command.handler(arguments, &reply);
        ADD_FAILURE() << "no command " << name;
        return false;
    }
};

class WordsTitle : public qv::TitleModule {
public:
    std::vector<std::string> asked;
    bool debugCommand(const std::string& arguments, std::string& output) override
    {
        asked.push_back(arguments);
        output = "title: " + arguments;
        return arguments != "fail";
    }
};

} // namespace

TEST(HostCommandsTest, NineCommandsInOrderEachAfterTheRecall)
{
    CommandHost f;
    std::vector<std::string> names;
    for (const DebugHost::Command& command : f.debug.commands) {
        names.push_back(command.name);
        EXPECT_FALSE(command.help.empty());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"threads", "world", "stage", "display", "perf", "changes", "modifiers",
                                               "disc", "title"}));
    EXPECT_EQ(f.debug.commands[2].help,
              "the world the last frame was of, and `stage export DIR` as a folder (docs/STAGE.md)");
    EXPECT_EQ(f.debug.commands[6].help,
              "the title's modifiers (core/title_facts, docs/MODIFIERS.md): which are in force and what the settings "
              "say, each one's parameters, and what its module's editor has done");
    std::string reply;
    EXPECT_TRUE(f.run("modifiers", "", reply));
    EXPECT_EQ(reply, "this title has no modifiers (no `modifier` lines in its profile)\n");
    EXPECT_EQ(f.recalls, (std::vector<std::string>{"a command on the debug port"}));
}

TEST(HostCommandsTest, ChangesSaysWhetherATitleModuleIsThere)
{
    CommandHost f;
    std::string reply;
    EXPECT_TRUE(f.run("changes", "", reply));
    EXPECT_EQ(reply, "the title's changes to its game (TitleModule::changeGame): modern.camera = console\n"
                     "  no title module for this disc\n");
    WordsTitle title;
    f.host.titleModule = &title;
    EXPECT_TRUE(f.run("changes", "", reply));
    EXPECT_EQ(reply, "the title's changes to its game (TitleModule::changeGame): modern.camera = console\n"
                     "  " +
                         f.host.cameraEdit.report() + "\n");
    EXPECT_EQ(reply.find("no title module"), std::string::npos);
    f.host.titleModule = nullptr;

    // Under a replay that hands the title its own camera mode, the report says so.
    qv::System machine;
    machine.frameCounter = 8;
    f.host.machine = &machine;
    f.host.settings.values["modern.camera"] = "sideways";
    std::string reason;
    ASSERT_TRUE(f.host.inputRecorder.readRecordingText("quav-input 2\ncard_image none\nask 0 camera advanced\nend 9\n",
                                                       "r", reason))
        << reason;
    EXPECT_TRUE(f.run("changes", "", reply));
    EXPECT_EQ(reply, "the title's changes to its game (TitleModule::changeGame): modern.camera = console (the value in "
                     "the settings is not one this build knows: console)\n"
                     "  input replay: the title is handed the recording's modern.camera = advanced, not the settings' "
                     "console\n"
                     "  no title module for this disc\n");
    f.host.machine = nullptr;
}

TEST(HostCommandsTest, ModifiersReportsTheProfilesModifiersAndTheirEditAlsoUnderChanges)
{
    CommandHost f;
    qv::ProfileOperands operands;
    std::string reason;
    ASSERT_TRUE(operands.readParam({"param", "fog", "0", "switch"}, reason)) << reason;
    operands.setNow(0, 1);
    f.host.profile.operands = &operands;
    f.host.profile.modifiers = {{"fog", "Thick fog", {{"fog", 1}}}};
    f.host.modifiersEdit.inForce = "fog";
    f.host.modifiersEdit.ownLine = "the fog is thicker";
    WordsTitle title;
    f.host.titleModule = &title;
    const std::string report = "in force: fog; the settings say none\n"
                               "  fog \"Thick fog\": on  fog = 1 (on 1)\n"
                               "  the module's editor: " +
                               f.host.modifiersEdit.report() +
                               "\n"
                               "  the fog is thicker\n";
    std::string reply;
    EXPECT_TRUE(f.run("modifiers", "", reply));
    EXPECT_EQ(reply, report);
    EXPECT_TRUE(f.run("changes", "", reply));
    EXPECT_TRUE(reply.ends_with("\nthe title's modifiers: " + report)) << reply;
    f.host.titleModule = nullptr;
}

TEST(HostCommandsTest, PerfSavesOnlyToANewFileInsideTheFolder)
{
    CommandHost f;
    qv::RunFiles files;
    f.host.hooks.perfSummary = [] { return std::string("12 frames kept\n"); };
    f.host.hooks.perfSave = [&files](const std::string& path, std::string& reason) {
        return files.write(path, "quav-perf 1\n", reason);
    };
    // Relative paths are the program's folder's; here the test's own.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(f.folder.root());
    std::string reply;
    EXPECT_TRUE(f.run("perf", "save", reply));
    EXPECT_EQ(reply, "12 frames kept\n");
    EXPECT_TRUE(f.run("perf", "save run.psxperf", reply));
    EXPECT_EQ(reply, "wrote run.psxperf\n");
    EXPECT_EQ(f.folder.read("run.psxperf"), "quav-perf 1\n");

    EXPECT_FALSE(f.run("perf", "save settings.ini", reply));
    EXPECT_EQ(reply, "settings.ini is there already and this run did not make it; it is left as it is");
    EXPECT_EQ(f.folder.read("settings.ini"), "[display]\nvsync = false\n");

    // An absolute path or one that climbs out is refused before anything is written.
    const std::string outside = f.folder.path("outside.psxperf");
    for (const std::string& path : {outside, std::string("../outside.psxperf"), std::string("a/../../b.psxperf")}) {
        EXPECT_FALSE(f.run("perf", "save " + path, reply)) << path;
        EXPECT_EQ(reply.rfind("refused to write '" + path + "'", 0), 0u) << reply;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(f.folder.root().parent_path() / "outside.psxperf"));
    std::filesystem::current_path(before);
}

TEST(HostCommandsTest, TitleGoesToTheModuleWithItsWords)
{
    CommandHost f;
    std::string reply;
    EXPECT_FALSE(f.run("title", "help", reply));
    EXPECT_EQ(reply, "no title module for this disc");

    WordsTitle title;
    f.host.titleModule = &title;
    EXPECT_TRUE(f.run("title", "   ", reply));
    EXPECT_TRUE(f.run("title", "  camera   far ", reply));
    EXPECT_EQ(reply, "title: camera far");
    EXPECT_FALSE(f.run("title", "fail", reply));
    EXPECT_EQ(title.asked, (std::vector<std::string>{"", "camera far", "fail"}));
}

TEST(HostCommandsTest, ReportsFromElsewhereAnswerWhenTheirPartIsMissing)
{
    CommandHost f;
    std::string reply;
    EXPECT_TRUE(f.run("world", "", reply));
    EXPECT_EQ(reply, "no modern world in this host\n");
    std::vector<std::string> asked;
    f.host.hooks.world = [&asked](const std::string& arguments, std::string* out) {
        asked.push_back(arguments);
        *out = "world report\n";
        return true;
    };
    EXPECT_TRUE(f.run("world", "dial 2 5", reply));
    EXPECT_EQ(reply, "world report\n");
    EXPECT_EQ(asked, (std::vector<std::string>{"dial 2 5"}));
    EXPECT_FALSE(f.run("display", "", reply));
    EXPECT_EQ(reply, "no window");
}
