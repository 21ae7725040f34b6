#include "world/host/host_world.h"

#include "console/system.h"
#include "core/title_module.h"
#include "temp_folder.h"
#include "world/host/fake_world_output.h"
#include "world/host/scripted_title.h"
#include "world/render_settings/map_settings.h"
#include "world/stage/stage_folders.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace qv {
namespace {

// Holds a folder's reading at its scenery line until opened.
class GatedScenery final : public SceneryReader {
public:
    bool readPackage(const std::string&, std::shared_ptr<const ModelPackage>&, std::vector<std::string>&,
                     std::string& reason) const override
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [&] { return open; });
        reason = "no packages here";
        return false;
    }
    void openGate()
    {
        std::lock_guard<std::mutex> hold(mutex);
        open = true;
        changed.notify_all();
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool open = false;
};

// A host world over a plain stage folder, and a gated one whose reading waits for the test.
struct WorldFixture {
    test::TempFolder folder{"world"};
    test::TempFolder gatedFolder{"gated"};
    std::shared_ptr<const StageFrame> keptStage;
    GatedScenery gate;
    StageFolders folders{&gate};
    HostWorld world{folders};
    System machine;
    test::MapSettings settings;
    test::ScriptedTitle title;
    test::FakeWorldOutput d3d11{"d3d11"};
    test::FakeWorldOutput classic{"classic", false};
    HostWorld::Host host;
    std::function<double()> timeline;
    std::string stage = folder.root().string();

    WorldFixture()
    {
        folder.write("stage.txt", "version 1\n");
        folder.write("environment.txt", "version 2\nlamp_dial_0 2\nlamp_dial_1 3\n");
        gatedFolder.write("stage.txt", "version 1\nscenery pkg\n");
        settings.values = {{"modern.world", "modern"}, {"modern.hud", "modern"}};
        host.machine = &machine;
        host.title = &title;
        host.describesWorld = true;
        host.settings = &settings;
        host.output = &d3d11;
    }
    ~WorldFixture() { gate.openGate(); }

    // A paced run whose time runs a few refreshes ahead, so that every refresh draws the
    // newest step it took.
    void paceAhead()
    {
        timeline = [this] { return double(machine.frameCounter + WorldHistory::maxGap); };
    }
    bool refresh(uint64_t frame)
    {
        machine.frameCounter = frame;
        world.refresh(host, timeline, false);
        return world.worldDrawn();
    }
    // Answers the world for `frames` refreshes; true when the last drew it.
    bool drawOver(const TitleWorld& answer, uint64_t from, uint64_t frames = 1)
    {
        title.answer = answer;
        bool drawn = false;
        for (uint64_t f = from; f < from + frames; ++f)
            drawn = refresh(f);
        return drawn;
    }
};

// A stage folder whose reading failed is told as failed at every refresh after it, not as
// being read, and is not read again while the title stays on it.
TEST(HostWorldTest, AStageFolderWhoseReadingFailedStaysFailed)
{
    WorldFixture f;
    f.folder.write("broken/stage.txt", "version 1\n");
    std::filesystem::create_directory(f.folder.root() / "broken" / "environment.txt");
    const std::string broken = (f.folder.root() / "broken").string();
    const std::string failed = "its stage folder does not read: cannot read " + broken + "/environment.txt";
    f.paceAhead();
    f.title.answer = test::cameraWorld(broken, 1);
    uint64_t frame = 0;
    // The first refreshes find it being read on its thread; the reading then ends.
    while (f.world.stepError() != failed && frame < 20000) {
        f.title.answer->camera.changes = uint32_t(frame + 1);
        f.refresh(++frame);
        if (f.world.stepError() != failed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(f.world.stepError(), failed);
    const uint64_t waits = f.world.stageReadWaits();
    for (int i = 0; i < 20; ++i) {
        f.title.answer->camera.changes = uint32_t(frame + 1);
        f.refresh(++frame);
        EXPECT_EQ(f.world.stepError(), failed);
    }
    EXPECT_EQ(f.world.stageReadWaits(), waits) << "no reading started again";
}

TEST(HostWorldTest, TwentyScriptedRefreshes)
{
    WorldFixture f;
    const std::string gated = f.gatedFolder.root().string();
    const std::string missing = f.folder.path("no such folder");
    struct Row {
        const char* what;
        std::function<void(WorldFixture&)> change;
        const char* status;
        const char* error;
    };
    const Row rows[] = {
        {"console", [](WorldFixture& w) { w.settings.values["modern.world"] = "console"; }, "modern.world is console",
         "the title has no world now"},
        {"unknown word", [](WorldFixture& w) { w.settings.values["modern.world"] = "lunar"; },
         "modern.world is not a value this build knows (console | modern)", "the title has no world now"},
        {"no title",
         [](WorldFixture& w) {
             w.settings.values["modern.world"] = "MODERN";
             w.host.title = nullptr;
         },
         "no title module", "the title has no world now"},
        {"no describes_world",
         [](WorldFixture& w) {
             w.host.title = &w.title;
             w.host.describesWorld = false;
         },
         "the title does not describe its world (no `describes_world` in its profile)", "the title has no world now"},
        {"no stage",
         [](WorldFixture& w) {
             w.host.describesWorld = true;
             w.host.output = &w.classic;
         },
         "the backend (classic) draws no stage", "the title has no world now"},
        {"no hud",
         [](WorldFixture& w) {
             w.host.output = &w.d3d11;
             w.settings.values["modern.hud"] = "console";
         },
         "modern.hud is console and the title keeps none of its own 2D over its world: the engine's frames would "
         "have no HUD",
         "the title has no world now"},
        {"advanced hud", [](WorldFixture& w) { w.settings.values["modern.hud"] = "advanced"; }, "",
         "the title has no world now"},
        {"console hud again", [](WorldFixture& w) { w.settings.values["modern.hud"] = "console"; },
         "modern.hud is console and the title keeps none of its own 2D over its world: the engine's frames would "
         "have no HUD",
         "the title has no world now"},
        {"being read",
         [gated](WorldFixture& w) {
             w.title.overlay = true;
             w.paceAhead();
             w.title.answer = test::cameraWorld(gated, 1);
         },
         "", "its stage folder is still being read"},
        {"still read", [gated](WorldFixture& w) { w.title.answer = test::cameraWorld(gated, 2); }, "",
         "its stage folder is still being read"},
        {"read",
         [gated](WorldFixture& w) {
             w.gate.openGate();
             std::string reason;
             // Held here as a renderer would hold it, so the registry keeps the frame.
             w.keptStage = w.folders.readStageFrameFile(gated, &reason);
             ASSERT_TRUE(w.keptStage) << reason;
             w.title.answer = test::cameraWorld(gated, 3);
         },
         "", ""},
        {"no world", [](WorldFixture& w) { w.title.answer.reset(); }, "", "the title has no world now"},
        {"lens 0",
         [gated](WorldFixture& w) {
             w.title.answer = test::cameraWorld(gated, 4);
             w.title.answer->camera.lens = 0;
         },
         "", "the title gave no camera with a lens"},
        {"a body",
         [gated](WorldFixture& w) {
             w.title.answer = test::cameraWorld(gated, 5);
             w.title.answer->bodies.resize(1);
             w.title.answer->bodies[0].label = "car";
         },
         "", "body car: the title has no model registry"},
        {"optional scenery",
         [gated](WorldFixture& w) {
             w.title.answer = test::cameraWorld(gated, 6);
             w.title.answer->bodies.resize(1);
             w.title.answer->bodies[0].id = 42;
             w.title.answer->bodies[0].course = 1;
         },
         "", ""},
        {"missing folder, waited for",
         [missing](WorldFixture& w) {
             w.timeline = nullptr;
             w.title.answer = test::cameraWorld(missing, 7);
         },
         "", "its stage folder does not read: "},
        {"width 0, alone after the change of stage",
         [](WorldFixture& w) {
             w.title.answer = test::cameraWorld(w.stage, 8);
             w.title.answer->camera.canvasWidth = 0;
         },
         "", "the title gave no camera with a lens"},
        {"paced again",
         [](WorldFixture& w) {
             w.paceAhead();
             w.title.answer = test::cameraWorld(w.stage, 9, 1.0);
         },
         "", ""},
        {"drawn", [](WorldFixture& w) { w.title.answer = test::cameraWorld(w.stage, 10, 2.0); }, "", ""},
        {"answered again", [](WorldFixture& w) { w.title.answer->camera.eye[0] = 2.5; }, "", ""},
        {"a registry named",
         [](WorldFixture& w) {
             w.title.registry = "models.txt";
             w.title.answer = test::cameraWorld(w.stage, 11, 3.0);
             w.title.answer->bodies.resize(1);
             w.title.answer->bodies[0].id = 42;
         },
         "", "body 42: no registry entry has its key"},
        {"optional, with a registry",
         [](WorldFixture& w) {
             w.title.answer = test::cameraWorld(w.stage, 12, 4.0);
             w.title.answer->bodies.resize(1);
             w.title.answer->bodies[0].course = 1;
         },
         "", ""},
    };
    static_assert(std::size(rows) == 22);
    uint64_t frame = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.change(f);
        // Every step a cut: each refresh draws the answer it took, whole.
        if (f.title.answer)
            f.title.answer->camera.changes = uint32_t(frame + 1);
        f.refresh(++frame);
        EXPECT_EQ(f.world.status(), row.status);
        EXPECT_TRUE(f.world.stepError().starts_with(row.error)) << f.world.stepError();
        EXPECT_EQ(f.world.worldDrawn(), std::string(row.error).empty());
    }
    EXPECT_EQ(f.world.goodSteps(), 6u);
    EXPECT_EQ(f.world.failedSteps(), 16u);
    EXPECT_EQ(f.world.stageReadWaits(), 2u);
    EXPECT_EQ(f.world.history().counters().answeredAgain, 1u);
    EXPECT_FALSE(f.world.waitMode()) << "a timeline: a paced live run";
}

TEST(HostWorldTest, EveryRefreshRecordsOneAnswerWhileItsOutputRecords)
{
    WorldFixture f;
    const auto run = [&f](uint64_t from, uint64_t to) {
        for (uint64_t frame = from; frame <= to; ++frame) {
            // Every state of the refresh: not asked, no answer, an answer.
            f.settings.values["modern.world"] = frame % 5 == 0 ? "console" : "modern";
            f.host.describesWorld = frame % 7 != 0;
            if (frame % 3 == 0)
                f.title.answer.reset();
            else
                f.title.answer = test::cameraWorld(f.stage, frame);
            f.refresh(frame);
        }
    };
    run(1, 5);
    EXPECT_TRUE(f.d3d11.answers.empty()) << "an output that does not record is handed none";
    EXPECT_EQ(f.world.report(f.host).find("recording the title's answers"), std::string::npos);

    f.d3d11.records = true;
    f.d3d11.answers.clear();
    run(1, 20);
    ASSERT_EQ(f.d3d11.answers.size(), 20u) << "one a refresh, asked or not";
    for (uint64_t frame = 1; frame <= 20; ++frame) {
        SCOPED_TRACE(frame);
        // The title is asked whenever it describes its world, whatever modern.world says.
        const std::optional<TitleWorld>& answer = f.d3d11.answers[frame - 1];
        ASSERT_EQ(answer.has_value(), frame % 7 != 0 && frame % 3 != 0);
        if (answer) {
            EXPECT_EQ(answer->step, frame) << "the refresh's own answer";
        }
    }
    f.d3d11.hudReads = 3;
    EXPECT_NE(f.world.report(f.host).find("world (modern.world): recording the title's answers, 20 so far (3 with a "
                                          "world frame's HUD read)\n"),
              std::string::npos);
}

TEST(HostWorldTest, TheStageFrameOfAStep)
{
    WorldFixture f;
    TitleWorld world = test::cameraWorld(f.stage, 1);
    world.camera.lens = 70000;
    world.camera.aspect = 1.25f;
    world.notes = {"the sky"};
    world.groundMap = {1, 2, 0x8203};
    world.groundRepeats = {{2048, 0, 0}, {0, -8, -2048}};
    ASSERT_TRUE(f.drawOver(world, 1));
    const StageFrame& stage = f.world.stage();
    EXPECT_EQ(stage.source, StageSource::titleWorld);
    EXPECT_TRUE(stage.hasTitleMap) << "the title's map goes with the frame, its high bits too";
    EXPECT_EQ(stage.titleMap, (std::vector<uint16_t>{1, 2, 0x8203}));
    EXPECT_EQ(stage.groundRepeats, (std::vector<std::array<double, 3>>{{2048, 0, 0}, {0, -8, -2048}}));
    EXPECT_EQ(stage.frame, 1u);
    ASSERT_EQ(stage.cameras.size(), 1u);
    EXPECT_EQ(stage.cameras[0].lensH, 65535);
    EXPECT_EQ(stage.cameras[0].position[2], 2.0f);
    EXPECT_EQ(stage.projection.yStretch, 1.25f);
    EXPECT_EQ(stage.projection.area[2], 319);
    EXPECT_EQ(stage.projection.area[3], 239);
    EXPECT_EQ(stage.display.width, 320u);
    EXPECT_EQ(stage.environment.lampDial[0], 2.0f) << "the folder's dials";
    EXPECT_EQ(stage.missing(StagePart::projection), nullptr);
    EXPECT_NE(f.world.longReport().find("    the title left out: the sky\n"), std::string::npos);

    world.camera.lens = 0.5f;
    world.step = 2;
    world.groundMap.clear();
    world.groundRepeats.clear();
    ASSERT_TRUE(f.drawOver(world, 2, 2));
    EXPECT_EQ(f.world.stage().cameras[0].lensH, 0) << "a lens of 0.5 draws, with an H of 0";
    EXPECT_FALSE(f.world.stage().hasTitleMap) << "a step without a map hands none";
    EXPECT_TRUE(f.world.stage().titleMap.empty());
    EXPECT_TRUE(f.world.stage().groundRepeats.empty());

    ASSERT_TRUE(f.world.step(100000.25));
    EXPECT_FLOAT_EQ(float(f.world.stage().worldClock), float(0.25 / 60));
}

TEST(HostWorldTest, TheWorldsDataReachesItsNewestStepAndItsTimingsAreTold)
{
    WorldFixture f;
    EXPECT_EQ(f.world.dataEnd(), 0.0) << "no step yet";
    TitleWorld world = test::cameraWorld(f.stage, 1);
    ASSERT_TRUE(f.drawOver(world, 1));
    world.step = 2;
    ASSERT_TRUE(f.drawOver(world, 3, 2));
    EXPECT_EQ(f.world.dataEnd(), 3.0) << "the refresh the newest step landed at, not the last refresh";
    const std::string timings = f.world.timingsText();
    EXPECT_EQ(timings.rfind("the timeline ", 0), 0u) << timings;
    EXPECT_NE(timings.find(", the bodies "), std::string::npos) << timings;
    EXPECT_NE(timings.find(", the backend's build 0.0"), std::string::npos) << "no pose drawn yet: " << timings;
}

TEST(HostWorldTest, WhoseDepthCueTheStepTakes)
{
    struct Case {
        const char* what;
        bool rampInFolder;
        bool haze;
        int32_t dqa;
        const char* line;
        uint64_t events;
        int32_t rampA;
    };
    const Case cases[] = {
        {"the title's", false, true, -320,
         "    haze: the title's world - DQA -320 DQB 20971520 H 256, clear to 256, complete at 1280, toward 1,2,3\n", 1,
         -320},
        {"the title's, none", false, true, 0, "    haze: none - the title's world says it has none\n", 0, 0},
        {"the folder's", true, false, 0,
         "    haze: the stage folder's (the title's world states none) - DQA -100 DQB 4000 H 256", 3, -100},
        {"nobody's", false, false, 0, "    haze: none - neither the title's world nor its stage folder states one\n", 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldFixture f;
        if (c.rampInFolder)
            f.folder.write("stage.txt", "version 1\nramp -100 4000 256\nramp_events 3\n");
        TitleWorld world = test::cameraWorld(f.stage, 1);
        world.fog.on = c.haze;
        world.fog.near = c.dqa;
        world.fog.far = 0x1400000;
        world.fog.lens = 256;
        world.fog.farColour = {16, 32, 48};
        ASSERT_TRUE(f.drawOver(world, 1)) << f.world.stepError();
        EXPECT_TRUE(f.world.stage().hasRamp);
        EXPECT_EQ(f.world.stage().rampEvents, c.events);
        EXPECT_EQ(f.world.stage().ramp[0], c.rampA);
        EXPECT_NE(f.world.longReport().find(c.line), std::string::npos) << f.world.longReport();
    }
}

TEST(HostWorldTest, InsetViewsFromTheTitlesInsets)
{
    WorldFixture f;
    TitleWorld world = test::cameraWorld(f.stage, 1);
    TitleInset mirror;
    // Swaps x and z: a mirror's image.
    mirror.rotation = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    mirror.lens[0] = 100000;
    mirror.lens[1] = 10;
    mirror.lens[2] = 20;
    mirror.window[0] = 100;
    mirror.window[1] = 8;
    mirror.window[2] = 220;
    mirror.window[3] = 48;
    mirror.backing = 1;
    mirror.label = "mirror";
    mirror.scale = -2;
    TitleInset noLens = mirror;
    noLens.lens[0] = 0;
    TitleInset flat = mirror;
    flat.window[2] = flat.window[0];
    world.mirrorViews = {noLens, flat, mirror};
    ASSERT_TRUE(f.drawOver(world, 1));
    const std::vector<StageInset>& insets = f.world.stage().insets;
    ASSERT_EQ(insets.size(), 1u);
    const StageInset& view = insets[0];
    EXPECT_EQ(view.insetIndex, 2u) << "the title's own index";
    EXPECT_TRUE(view.mirror);
    EXPECT_EQ(view.camera.handedness, -1.0f);
    EXPECT_EQ(view.camera.lensH, 65535);
    EXPECT_EQ(view.viewScale, 1.0f);
    EXPECT_EQ(view.camera.rotation[0], 0.0f);
    EXPECT_EQ(view.camera.rotation[2], 1.0f) << "Q times the camera's rows";
    EXPECT_EQ(view.camera.position[0], 0.0f) << "the camera's position";
    EXPECT_NE(f.world.longReport().find("    inset 0 mirror: x 100.0-220.0, y 8.0-48.0, lens 100000 about 10.0,20.0, a "
                                        "mirror's image, over a backing, its view 1 times the camera's; 0 models by "
                                        "parameters of its own\n"),
              std::string::npos)
        << f.world.longReport();
}

TEST(HostWorldTest, TheSettingsOfARefreshAsTheyStand)
{
    struct Case {
        const char* key;
        const char* value;
        bool (*check)(const HostWorld::Settings&);
    };
    const Case cases[] = {
        {"debug.body_ground", "Off", [](const HostWorld::Settings& s) { return s.bodyGround; }},
        {"debug.body_ground", "off", [](const HostWorld::Settings& s) { return !s.bodyGround; }},
        {"debug.body_spring_hz", "-2", [](const HostWorld::Settings& s) { return s.springHz == 0.0; }},
        {"debug.body_spring_hz", "abc", [](const HostWorld::Settings& s) { return s.springHz == 0.0; }},
        {"debug.body_spring_hz", "nan", [](const HostWorld::Settings& s) { return s.springHz == 0.0; }},
        {"debug.body_spring_hz", "4.5", [](const HostWorld::Settings& s) { return s.springHz == 4.5; }},
        {"renderer.body_lamps", "lights",
         [](const HostWorld::Settings& s) { return s.bodyLamps == BodyLamps::player; }},
        {"renderer.body_lamps", "ALL", [](const HostWorld::Settings& s) { return s.bodyLamps == BodyLamps::all; }},
        {"modern.objects", "Advanced", [](const HostWorld::Settings& s) { return s.objectsAdvanced; }},
        {"debug.camera_rides", "no", [](const HostWorld::Settings& s) { return s.cameraRides; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        WorldFixture f;
        f.settings.values[c.key] = c.value;
        f.drawOver(test::cameraWorld(f.stage, 1), 1);
        EXPECT_TRUE(c.check(f.world.settings()));
    }
    BodyLamps mode;
    EXPECT_FALSE(parseBodyLamps("lights", mode));
    EXPECT_TRUE(parseBodyLamps("", mode));
    EXPECT_EQ(mode, BodyLamps::player);
    EXPECT_TRUE(parseBodyLamps("Off", mode));
    EXPECT_EQ(mode, BodyLamps::off);
}

TEST(HostWorldTest, TheReportsHeadAndWhatAFailedStepLeavesOut)
{
    WorldFixture f;
    f.settings.values["modern.world"] = "console";
    f.refresh(1);
    const std::string console = f.world.report(f.host);
    EXPECT_TRUE(
        console.starts_with("world (modern.world): not asked - modern.world is console\n  world (modern.world): "))
        << console;
    EXPECT_NE(console.find(" - this one the game's: the title has no world now\n"), std::string::npos);
    EXPECT_EQ(console.find("haze:"), std::string::npos) << "no drawn step";

    f.settings.values["modern.world"] = "modern";
    ASSERT_TRUE(f.drawOver(test::cameraWorld(f.stage, 1), 2));
    const std::string drawn = f.world.report(f.host);
    EXPECT_TRUE(drawn.starts_with("  world (modern.world): 1 steps over 2 refreshes")) << "a live run, not recording";
    EXPECT_NE(drawn.find(" - this one the engine's, stage " + f.stage + "\n"), std::string::npos);
    EXPECT_NE(drawn.find("    camera: the title's, standing in the world (it rides with no body)\n"),
              std::string::npos);
    EXPECT_TRUE(drawn.ends_with("d3d11 info\n")) << "the backend's overlay report";
    f.host.output = &f.classic;
    EXPECT_FALSE(f.world.report(f.host).ends_with("classic info\n"));
    EXPECT_EQ(f.classic.overlayReports, 0) << "an output that draws no stage is not asked for its overlay";
    EXPECT_EQ(f.world.command("steps", f.host), f.world.history().stepsText());
    EXPECT_EQ(f.world.command("lamp", f.host), f.world.report(f.host)) << "not a word it knows";
}

TEST(HostWorldTest, WithoutAnOutputThereIsNoGuest)
{
    WorldFixture f;
    ASSERT_TRUE(f.drawOver(test::cameraWorld(f.stage, 1), 1));
    f.host.output = nullptr;
    f.refresh(2);
    EXPECT_EQ(f.world.status(), "no guest");
    EXPECT_FALSE(f.world.stepped());
    EXPECT_FALSE(f.world.drawPose(2.5)) << "no pose after a refresh that did not step";
    const std::string report = f.world.report(f.host);
    EXPECT_TRUE(report.starts_with("world (modern.world): not asked - no guest\n")) << report;
    EXPECT_FALSE(report.ends_with("d3d11 info\n")) << "no overlay without an output";
    EXPECT_TRUE(f.d3d11.poses.empty());
}

TEST(HostWorldTest, LampDialsAreHeldOnceSet)
{
    WorldFixture f;
    ASSERT_TRUE(f.drawOver(test::cameraWorld(f.stage, 1), 1));
    EXPECT_EQ(f.world.command("dial", f.host), "lamp dials 2.000 3.000 1.000 1.000 (the folder's)\n")
        << "dial alone shows them";
    const std::string refusal = "world dial N V: N 0-3, V 0-8\n";
    for (const char* bad : {"dial 4 1", "dial -1 1", "dial 0 9", "dial 0 nan", "dial 0 -0.5"})
        EXPECT_EQ(f.world.command(bad, f.host), refusal) << bad;
    EXPECT_EQ(f.world.command("dial 0 8", f.host), "lamp dials 8.000 3.000 1.000 1.000 (held)\n");
    EXPECT_EQ(f.world.command("dial 2 0", f.host), "lamp dials 8.000 3.000 0.000 1.000 (held)\n");
    ASSERT_TRUE(f.drawOver(test::cameraWorld(f.stage, 2), 2, 2));
    EXPECT_EQ(f.world.stage().environment.lampDial[0], 8.0f) << "held dials go over every step's";
    EXPECT_EQ(f.world.stage().environment.lampDial[2], 0.0f);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(HostWorldTest, TheEffectPrimitivesOfAStepAreListedAndReported)
{
    WorldFixture f;
    TitleWorld answer = test::cameraWorld(f.stage, 1);
    WorldGlow glow;
    glow.views = 1;
    glow.blend = 1;
    const double at[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (size_t c = 0; c < 4; ++c) {
        glow.corners[c].offset = {at[c][0], 1 + at[c][1], 12};
        glow.corners[c].setPackedColour(0x102030u);
    }
    answer.glows.push_back(glow);
    glow.farLimit = 5;
    answer.glows.push_back(glow);
    ASSERT_TRUE(f.drawOver(answer, 1)) << f.world.stepError() << f.world.status();
    EXPECT_EQ(f.world.command("prims", f.host),
              "effects: 1 primitives; atlas 256x256, 0 boxes kept, 0 sampled this frame, version 0\n"
              "the camera's view:\n"
              "  quad   134.4,94.4      185.6,94.4      185.6,145.6     134.4,145.6    rgb "
              "302010/302010/302010/302010  blend 1  depth 10 - ?\n");
    EXPECT_NE(f.world.longReport().find("    effects: 1 primitives drawn over 1 view (`world prims` lists them); atlas "
                                        "256x256, 0 boxes kept, 0 sampled this frame, version 0\n"
                                        "      left out: 1 beyond their far, 0 nearer than their near, 0 behind the "
                                        "eye, 0 on a body not in the world, 0 one-sided turned away\n"),
              std::string::npos)
        << f.world.longReport();
    ASSERT_EQ(f.world.effectDraws().size(), 1u);
    EXPECT_EQ(f.world.effectDraws()[0].size(), 1u);
    // The step's stage carries them to the renderers, with the atlas of their texels.
    ASSERT_EQ(f.world.stage().effectDraws.size(), 1u);
    EXPECT_EQ(f.world.stage().effectDraws[0].blend, 1u);
    EXPECT_EQ(f.world.stage().effectAtlas, f.world.atlasImage());
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// The whole `world` answer over a scripted run: a failed step, then two drawn ones with a
// mirror, a primitive and a primitive left out.
TEST(HostWorldTest, TheWorldAnswersOfAScriptedRun)
{
    WorldFixture f;
    std::vector<std::string> answers;
    TitleWorld answer = test::cameraWorld(f.stage, 1);
    answer.camera.lens = 0;
    f.drawOver(answer, 1);
    answers.push_back(f.world.command("", f.host));

    answer = test::cameraWorld(f.stage, 2, 1.0);
    answer.camera.changes = 1;
    TitleInset mirror;
    mirror.lens[0] = 100;
    mirror.lens[1] = 60;
    mirror.lens[2] = 20;
    mirror.window[0] = 100;
    mirror.window[1] = 8;
    mirror.window[2] = 220;
    mirror.window[3] = 48;
    mirror.label = "mirror";
    answer.mirrorViews.push_back(mirror);
    WorldGlow glow;
    glow.views = 3;
    for (size_t c = 0; c < 4; ++c) {
        glow.corners[c].offset = {c == 1 || c == 2 ? 1.0 : -1.0, c >= 2 ? 2.0 : 0.0, 12};
        glow.corners[c].setPackedColour(0xFFFFFFu);
    }
    answer.glows.push_back(glow);
    glow.views = 1;
    glow.corners[0].offset[2] = -40;
    answer.glows.push_back(glow);
    answer.notes = {"the sky"};
    f.drawOver(answer, 2, 2);
    answers.push_back(f.world.command("", f.host));
    answers.push_back(f.world.command("prims", f.host));

    const std::vector<std::string> golden = {
        "  world (modern.world): 1 steps over 1 refreshes, the period not measured yet, taken as 2 refreshes; drawing "
        "1.00 of the way from step 1 (refresh 1) to 1 (refresh 1)\n"
        "    0 cuts; 0 body poses held across a body's own cut; 0 refreshes with no world; 0 spells of none between "
        "refreshes that had one\n"
        "    0 steps through a coarser camera of the title's\n"
        "    refreshes drawn by the engine 0, left the game's 1 - this one the game's: the title gave no camera with a "
        "lens\n"
        "    a frame waits for its stage folder and packages (a run stepped, uncapped or replayed); refreshes left the "
        "game's while the stage folder was read 0, bodies not drawn for a package still loading 0; packages fetched "
        "ahead 0\n"
        "d3d11 info\n",
        "  world (modern.world): 2 steps over 3 refreshes, one every 1 refreshes; drawing 1.00 of the way from step 1 "
        "(refresh 1) to 2 (refresh 2) - a cut, the step before held: the camera's shot changed\n"
        "    1 cuts (the last at refresh 2: the camera's shot changed); 0 body poses held across a body's own cut; 0 "
        "refreshes with no world; 0 spells of none between refreshes that had one\n"
        "    0 steps through a coarser camera of the title's\n"
        "    refreshes drawn by the engine 1, left the game's 2 - this one the engine's, stage STAGE\n"
        "    inset 0 mirror: x 100.0-220.0, y 8.0-48.0, lens 100 about 60.0,20.0, its view 1 times the camera's; 0 "
        "models by parameters of its own\n"
        "    the title left out: the sky\n"
        "    a frame waits for its stage folder and packages (a run stepped, uncapped or replayed); refreshes left the "
        "game's while the stage folder was read 0, bodies not drawn for a package still loading 0; packages fetched "
        "ahead 0\n"
        "    haze: none - neither the title's world nor its stage folder states one\n"
        "    camera: the title's, standing in the world (it rides with no body)\n"
        "    lamps as lights: none - the modern style's frames take none; 0 lit on 0 bodies through 0 measured "
        "tables\n"
        "    effects: 2 primitives drawn over 2 views (`world prims` lists them); atlas 256x256, 0 boxes kept, 0 "
        "sampled this frame, version 0\n"
        "      left out: 0 beyond their far, 0 nearer than their near, 1 behind the eye, 0 on a body not in the world, "
        "0 one-sided turned away\n"
        "d3d11 info\n",
        "effects: 2 primitives; atlas 256x256, 0 boxes kept, 0 sampled this frame, version 0\n"
        "the camera's view:\n"
        "  quad   108.8,94.4      160.0,94.4      160.0,145.6     108.8,145.6    rgb FFFFFF/FFFFFF/FFFFFF/FFFFFF  "
        "blend 0  depth 10 - ?\n"
        "inset 0:\n"
        "  quad    40.0,10.0       60.0,10.0       60.0,30.0       40.0,30.0     rgb FFFFFF/FFFFFF/FFFFFF/FFFFFF  "
        "blend 0  depth 10 - ?\n",
    };
    ASSERT_EQ(answers.size(), golden.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        // The stage folder is a temporary one.
        std::string answer = answers[i];
        if (size_t at = answer.find(f.stage); at != std::string::npos)
            answer.replace(at, f.stage.size(), "STAGE");
        EXPECT_EQ(answer, golden[i]) << i;
    }
}

} // namespace
} // namespace qv
