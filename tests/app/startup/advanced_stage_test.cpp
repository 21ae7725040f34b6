#include "app/startup/advanced_stage.h"

#include "app/startup/host_setup.h"
#include "console/system.h"
#include "core/mem_predicate.h"
#include "core/title_module.h"

#include "app/startup/host_fixture.h"

#include <gtest/gtest.h>

using qv::test::HostFixture;

namespace {

// A title whose current world's stage folder the test sets; empty for none.
class StageTitle : public qv::TitleModule {
public:
    std::string folder;
    bool worldStage(const qv::Bus&, std::string& out) override
    {
        out = folder;
        return !folder.empty();
    }
};

struct StageHost : HostFixture {
    std::unique_ptr<qv::System> console = std::make_unique<qv::System>();
    StageTitle title;
    std::map<std::string, bool> stages; // folder -> has an advanced world; absent: unreadable
    int probes = 0;

    explicit StageHost(const std::string& settingsText) : HostFixture(settingsText)
    {
        host.titleModule = &title;
        host.stage.probe = [this](const std::string& folder, bool* has) {
            ++probes;
            auto it = stages.find(folder);
            if (it == stages.end())
                return false;
            *has = it->second;
            return true;
        };
        start();
        host.machine = console.get();
    }

    std::string frame()
    {
        ++console->frameCounter;
        return printed([&] { host.updateAdvancedStage(); });
    }
};

} // namespace

TEST(AdvancedStageTest, FolderNamesAndKeys)
{
    const std::pair<const char*, const char*> names[] = {
        {"stages/harbour", "harbour"}, {"stages\\harbour\\", "harbour"}, {"harbour", "harbour"}, {"", ""}, {"//", ""},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ(qv::folderName(path), name) << path;
    const std::pair<const char*, const char*> keys[] = {
        {"Stages/./Harbour/", "stages/harbour"},
        {"stages\\old\\..\\Harbour", "stages/harbour"},
        {"", ""},
    };
    for (const auto& [path, key] : keys)
        EXPECT_EQ(qv::stageFolderKey(path), key) << path;
}

TEST(AdvancedStageTest, AWorldOutsideTheProfilesListHoldsTheAdvancedModeBack)
{
    StageHost f("[settings]\nmode = advanced\n[renderer]\nbackend = d3d12\n");
    f.host.profile.hasAdvancedStages = true;
    f.host.profile.advancedStages = {"harbour", "city"};
    f.stages = {{"stages/harbour", true}, {"stages/desert", true}};
    ASSERT_EQ(f.host.settings.modeInForce, "advanced");

    f.title.folder = "stages/desert";
    const std::string line = f.frame();
    EXPECT_EQ(line, "mode: frame 1, settings re-read from " + f.host.settingsPath + " + " +
                        f.folder.path("settings.modern.ini") +
                        " (mode modern, in place of advanced: stages/desert "
                        "is not one the profile opens the advanced mode in (advanced_stages harbour city)): " +
                        std::to_string(f.host.settings.keyOrder.size()) + " keys; renderer d3d12\n");
    EXPECT_EQ(f.host.settings.modeInForce, "modern");
    EXPECT_EQ(f.host.settings.heldBackDrawn, "modern");
    EXPECT_EQ(f.frame(), ""); // the same world again: nothing new
    EXPECT_EQ(f.recalls.back(), "the advanced stage's update");

    f.title.folder = "stages/harbour";
    EXPECT_TRUE(f.frame().starts_with("mode: frame 3, settings re-read from ")) << f.host.settings.modeInForce;
    EXPECT_EQ(f.host.settings.modeInForce, "advanced");
    EXPECT_EQ(f.host.settings.heldBackMode, "");
    EXPECT_EQ(f.frame(), "");
    EXPECT_GE(f.host.stageCheckMs, 0.0);
    EXPECT_GE(f.host.stageDecideMs, 0.0);
}

TEST(AdvancedStageTest, AFolderThatCannotBeReadIsProbedAgainASecondLater)
{
    StageHost f("[settings]\nmode = advanced\n[renderer]\nbackend = d3d12\n");
    f.title.folder = "stages/lost";
    f.frame();
    EXPECT_EQ(f.probes, 1);
    EXPECT_EQ(f.host.stage.lastReason, "stages/lost has no advanced world (no environment.txt, or it cannot be read)");
    for (int i = 0; i < 59; ++i)
        f.frame();
    EXPECT_EQ(f.probes, 1);
    f.stages["stages/lost"] = true;
    f.frame();
    EXPECT_EQ(f.probes, 2);
    EXPECT_EQ(f.host.stage.lastReason, "stages/lost has an advanced world");
    EXPECT_EQ(f.host.settings.modeInForce, "advanced");
    f.frame();
    EXPECT_EQ(f.probes, 2); // decided: never probed again
}

TEST(AdvancedStageTest, TheWorldViewWithoutAStageFolder)
{
    StageHost f("[settings]\nmode = advanced\n[renderer]\nbackend = d3d12\n");
    qv::MemPredicate view;
    std::string reason;
    ASSERT_TRUE(view.parse("byte[0x80001000] == 7", reason)) << reason;
    f.host.profile.worldView = &view;
    f.frame();
    EXPECT_FALSE(f.host.noStageFolder);
    EXPECT_EQ(f.host.settings.modeInForce, "advanced");
    f.console->bus.ram[0x1000] = 7;
    f.frame();
    EXPECT_TRUE(f.host.noStageFolder);
    EXPECT_EQ(f.host.settings.heldBackReason, "the title's world view, and no stage folder for this world");
    EXPECT_EQ(f.host.settings.modeInForce, "modern");
    // Out of the world view the hold stays until the title names a folder.
    f.console->bus.ram[0x1000] = 0;
    f.frame();
    EXPECT_FALSE(f.host.noStageFolder);
    EXPECT_EQ(f.host.settings.modeInForce, "modern");
}

TEST(AdvancedStageTest, AFailedReReadIsSaidOnceAndTriedEverySecond)
{
    StageHost f("[settings]\nmode = advanced\n[renderer]\nbackend = d3d12\n");
    std::filesystem::rename(f.folder.path("settings.ini"), f.folder.path("kept.ini"));
    std::filesystem::create_directory(f.folder.path("settings.ini"));
    f.title.folder = "stages/lost";
    const std::string first = f.frame();
    EXPECT_TRUE(first.starts_with("mode: frame 1, ")) << first;
    EXPECT_TRUE(first.ends_with(" - the settings in force are unchanged; tried again every second\n")) << first;
    EXPECT_EQ(f.host.settings.modeInForce, "advanced");
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(f.frame(), "");
    std::filesystem::remove(f.folder.path("settings.ini"));
    std::filesystem::rename(f.folder.path("kept.ini"), f.folder.path("settings.ini"));
    std::string out;
    for (int i = 0; i < 60 && out.empty(); ++i)
        out = f.frame();
    EXPECT_TRUE(out.starts_with("mode: frame 121, settings re-read from ")) << out;
    EXPECT_EQ(f.host.settings.modeInForce, "modern");
}

// Without a probe of its own the check reads the folder as the stage reader does: a folder
// with an environment and a sky record carries the advanced world, one without its
// environment does not, and one with no stage.txt is read again later.
TEST(AdvancedStageTest, UnprobedAFolderCarriesTheAdvancedWorldWithItsEnvironmentAndSky)
{
    qv::test::TempFolder folder;
    folder.write("sky/stage.txt", "version 1\nsky_name noon\n");
    folder.write("sky/environment.txt", "version 2\n");
    folder.write("bare/stage.txt", "version 1\nsky_name noon\n");
    qv::AdvancedStageState state;
    std::string reason;
    EXPECT_EQ(state.check(folder / "sky", 1, reason), qv::StageVerdict::carries) << reason;
    EXPECT_EQ(state.check(folder / "bare", 1, reason), qv::StageVerdict::refuses);
    EXPECT_EQ(reason, folder / "bare" + " has no advanced world (no environment.txt, or it cannot be read)");
    // With its environment but without the sky lines of its stage.txt, as when it was cut short.
    folder.write("cut/stage.txt", "version 1\nterrain ground\n");
    folder.write("cut/environment.txt", "version 2\n");
    EXPECT_EQ(state.check(folder / "cut", 1, reason), qv::StageVerdict::refuses);
    EXPECT_EQ(reason, folder / "cut" + " has no advanced world (its stage.txt holds no sky record)");
    EXPECT_EQ(state.check(folder / "none", 1, reason), qv::StageVerdict::refuses);
    EXPECT_FALSE(state.worlds[folder / "none"].decided) << "tried again a second later";
    EXPECT_TRUE(state.worlds[folder / "bare"].decided);
    // An environment.txt that cannot be read is named with the reader's reason, at once.
    folder.write("folder/stage.txt", "version 1\nsky_name noon\n");
    std::filesystem::create_directories(folder.root() / "folder" / "environment.txt");
    EXPECT_EQ(state.check(folder / "folder", 1, reason), qv::StageVerdict::refuses);
    EXPECT_NE(reason.find(" has no advanced world (cannot read " + folder / "folder" + "/environment.txt"),
              std::string::npos)
        << reason;
}
