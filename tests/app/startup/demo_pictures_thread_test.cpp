// The demo's race in the modern mode through the Direct3D 11 renderer, its world described by
// the demo's own title and posed by the host's world, with the vblanks' scheduled poses drawn
// by the pictures' thread (renderer.thread on and lockstep) or by the main thread (off): the
// pictures' thread presents every one of them, and the poses log's digest of each presented
// picture is the same, picture for picture, whichever thread drew it.
#include "app/pacing/display_pacer.h"
#include "app/pictures/host_pictures.h"
#include "app/settings/graphics_settings.h"
#include "app/startup/host_d3d11.h"
#include "app/startup/model_package_files.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/title_catalogue.h"
#include "app/startup/world_output_adapter.h"
#include "app/startup/world_packages.h"
#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "core/demo_title.h"
#include "core/title_profile.h"
#include "platform/thread_id.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame_input.h"
#include "test_paths.h"
#include "world/host/host_world.h"
#include "world/stage/stage_folders.h"

#include "app/pace_fakes.h"
#include "app/virtual_frame_source.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace qv {
namespace {

using DemoPicturesThreadTest = D3D11RendererFixture;

constexpr uint64_t vblanks = 8;
constexpr int32_t posesEach = 3;

// One picture of the poses log: its vblank, index and digest (the world time left out).
struct LoggedPicture {
    uint64_t vblank = 0;
    int index = 0;
    std::string digest;

    bool operator==(const LoggedPicture&) const = default;
};

std::vector<LoggedPicture> loggedPictures(const std::string& text)
{
    std::vector<LoggedPicture> pictures;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        LoggedPicture picture;
        std::string time;
        words >> picture.vblank >> picture.index >> time >> picture.digest;
        pictures.push_back(picture);
    }
    return pictures;
}

// What one run of the race showed.
struct RaceRun {
    std::vector<LoggedPicture> pictures;
    uint64_t presented = 0;
    uint64_t lends = 0;
    // Poses drawn on this thread and on another.
    int posesHere = 0;
    int posesElsewhere = 0;
    // Poses the world drew (a step that lands where the last did draws none).
    int posesDrawn = 0;
};

struct DemoRace {
    DemoTitle title;
    TitleProfile profile;
    HostWorldPackages packages{modelPackageServices()};
    test::GuestConsole console;
    SceneCapture capture;
    StageFolders folders;
    HostWorld world{folders, &packages};
    test::MapSettings worldSettings;
    test::VirtualFrameSource source{3'000'000'000};
    DisplayPacer pacer{source};
    Presentation set;
    test::RecordedPace record;
    GraphicsSettings settings;
    // The pad's buttons held through the run.
    uint16_t buttons = 0;

    explicit DemoRace(std::unique_ptr<D3D11Renderer> renderer)
    {
        profile.titleModule = &title;
        std::string reason;
        EXPECT_TRUE(profile.read(titleProfilePath(&title, DemoTitle::serial), &reason)) << reason;
        EXPECT_TRUE(profile.describesWorld);
        capture.title = &title;
        console.sys.attachCapture(capture);
        EXPECT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
        test::skipDemoIntro(console);
        worldSettings.values = {{"modern.world", "modern"}, {"modern.hud", "modern"}};
        renderer->setModernWorld(true);
        set.add(std::move(renderer));
        pacer.attach(set, &record, nullptr, nullptr);
    }

    ~DemoRace()
    {
        for (auto& renderer : set.renderers)
            renderer->stop();
    }

    // The race over `count` vblanks with the pictures' thread in that mode.
    RaceRun run(const std::string& thread, const test::TempFolder& temp, uint64_t count = vblanks)
    {
        settings.values["renderer.thread"] = thread;
        settings.values["debug.poses"] = std::to_string(posesEach);
        settings.values["debug.poses_log"] = temp.path(thread + "/poses.txt");
        std::filesystem::create_directories(temp.path(thread));

        RaceRun run;
        const uint32_t self = plat::currentThreadId();
        std::atomic<int> here{0}, elsewhere{0}, drawn{0};
        HostPictures::Reach reach;
        reach.frameCounter = [this] { return console.sys.frameCounter; };
        reach.pose = [this, self, &here, &elsewhere, &drawn](double at) {
            ++(plat::currentThreadId() == self ? here : elsewhere);
            const bool posed = world.drawPose(at);
            drawn += posed ? 1 : 0;
            return posed;
        };
        reach.dataEnd = [this] { return world.dataEnd(); };
        HostPictures pictures(settings, set, reach);
        EXPECT_EQ(pictures.posesAsked(), posesEach);
        // The watchdog's lines, when a vblank's poses take the software device a tenth of a
        // second, kept out of the test's output.
        testing::internal::CaptureStdout();
        IRenderer& renderer = *set.current();
        // Held by the world for the poses, which the pictures' thread may still draw after
        // the vblank's work.
        RendererWorldOutput output(&renderer);
        for (uint64_t i = 0; i < count; ++i) {
            // The game runs on while the pictures' thread (on) still draws the last vblank's poses.
            console.sys.pad.buttons = buttons;
            EXPECT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
            pictures.recall("the game's vblank");
            // In a vblank the display does not pace, the world steps to the first of the
            // vblank's pictures, waiting for its stage; the vblank's own frame, then its poses.
            const uint64_t f = console.sys.frameCounter;
            const double first = double(f) - 1.0 + 1.0 / (posesEach + 1);
            HostWorld::Host host;
            host.machine = &console.sys;
            host.title = &title;
            host.describesWorld = profile.describesWorld;
            host.settings = &worldSettings;
            host.output = &output;
            const std::function<double()> vblankTime = [first] { return first; };
            world.refresh(host, vblankTime, true);
            EXPECT_EQ(world.status(), "");
            EXPECT_TRUE(world.stepped()) << world.stepError();
            EXPECT_EQ(world.stepTime(), first);
            FrameInput input;
            input.frame = f;
            input.gpu = &console.sys.gpu;
            input.capture = &capture;
            input.ram = console.sys.bus.ram.data();
            input.scratchpad = console.sys.bus.scratchpad.data();
            // The engine draws the race's world, which the vblank's poses draw again.
            input.worldByEngine = world.worldDrawn();
            renderer.takeFrame(input);
            pacer.setWorldMode(true);
            pacer.beginFrame(f, false, world.stepTime(), true);
            pictures.scheduledPoses(pacer, posesEach);
            pictures.countVblank();
        }
        pictures.end();
        static_cast<void>(testing::internal::GetCapturedStdout());
        run.pictures = loggedPictures(temp.read(thread + "/poses.txt"));
        run.presented = pictures.loop().totals().presented;
        run.lends = pictures.lease().counts().lends;
        run.posesHere = here.load();
        run.posesElsewhere = elsewhere.load();
        run.posesDrawn = drawn.load();
        return run;
    }
};

TEST_F(DemoPicturesThreadTest, ThePicturesThreadPresentsTheSamePicturesAsTheMainThread)
{
    // Each run from the boot, with a renderer of its own.
    test::TempFolder temp;
    const auto raceWith = [this, &temp](const std::string& thread) {
        auto renderer = make();
        start(*renderer);
        DemoRace race(std::move(renderer));
        return race.run(thread, temp);
    };
    const RaceRun mainThread = raceWith("off");
    const RaceRun lockstep = raceWith("lockstep");
    const RaceRun on = raceWith("on");

    // Every vblank: its own picture and its three poses, presented by the main thread itself,
    // or by the pictures' thread, lent the renderer once a vblank.
    const uint64_t pictures = vblanks * (posesEach + 1);
    EXPECT_EQ(mainThread.presented, pictures);
    EXPECT_EQ(mainThread.lends, 0u);
    EXPECT_EQ(mainThread.posesHere, int(vblanks * posesEach));
    EXPECT_EQ(mainThread.posesElsewhere, 0);
    for (const RaceRun* run : {&lockstep, &on}) {
        EXPECT_EQ(run->presented, pictures);
        EXPECT_EQ(run->lends, vblanks);
        EXPECT_EQ(run->posesHere, 0);
        EXPECT_EQ(run->posesElsewhere, int(vblanks * posesEach));
    }

    // Each presented picture read back and logged, the same picture for picture.
    ASSERT_EQ(mainThread.pictures.size(), pictures);
    std::set<std::string> digests;
    for (const LoggedPicture& picture : mainThread.pictures) {
        EXPECT_NE(picture.digest, "0000000000000000") << "read back, vblank " << picture.vblank;
        digests.insert(picture.digest);
    }
    EXPECT_GE(digests.size(), vblanks / 2) << "the race moves on from vblank to vblank";
    EXPECT_EQ(lockstep.pictures, mainThread.pictures);
    EXPECT_EQ(on.pictures, mainThread.pictures);
}

// On the throttle the car moves between vblanks, drawn as its model in the modern mode as the
// program runs it (the modern preset's settings, the demo's title and its model catalogue).
// A pose draws the console frame built last again, whose world cannot be posed: the car stands
// where that frame placed it, seen from its camera, so every pose of a vblank is one picture,
// the one the display shows the next vblank; and the car's frames handed in turn are pictures
// of their own.
TEST_F(DemoPicturesThreadTest, ThePosesOfAVblankDrawTheCarWhereTheFrameBuiltLastPlacedIt)
{
    test::TempFolder temp;
    DemoTitle title;
    TitleProfile profile;
    profile.titleModule = &title;
    std::string reason;
    ASSERT_TRUE(profile.read(titleProfilePath(&title, DemoTitle::serial), &reason)) << reason;
    GraphicsSettings options;
    auto owned = test::modernD3D11(options, &title, shaders, factory);
    // The console's own HUD, part of the frame the poses carry: the recreated HUD draws each
    // present from the newest read of the title's state, whose lap time moves on with the
    // vblank's frame while its poses still show the frame before.
    options.values["modern.hud"] = "console";
    start(*owned);
    D3D11Renderer& renderer = *owned;
    DemoRace race(std::move(owned));
    const std::unique_ptr<RegistryCatalogue> catalogue = makeTitleCatalogue(title, race.packages);
    const RegistryEntry* car = catalogue->entryForName("car");
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(race.packages.requestPackage(car->modernPackage)->wait(std::chrono::seconds(20)), 1);
    renderer.lendCatalogue(catalogue.get());
    race.buttons = 1 << 14;
    constexpr uint64_t count = 30;
    const RaceRun run = race.run("lockstep", temp, count);
    const std::string report = renderer.info("");
    renderer.lendCatalogue(nullptr);

    ASSERT_EQ(run.pictures.size(), count * (posesEach + 1));
    const auto digest = [&run](uint64_t vblank, int index) {
        return run.pictures[size_t(vblank) * (posesEach + 1) + size_t(index)].digest;
    };
    uint32_t apart = 0, alike = 0, carried = 0;
    // From the twentieth vblank, once the car has the speed to move a pixel in a quarter of one.
    constexpr uint64_t from = 20;
    for (uint64_t v = from; v < count; ++v) {
        bool same = true;
        for (int i = 2; i <= int(posesEach); ++i)
            same = same && digest(v, i) == digest(v, 1);
        alike += same ? 1 : 0;
        if (v + 1 < count) {
            carried += digest(v, posesEach) == digest(v + 1, 0) ? 1 : 0;
            apart += digest(v, posesEach) != digest(v + 1, posesEach) ? 1 : 0;
        }
    }
    EXPECT_EQ(alike, count - from) << "vblanks whose poses are one picture";
    EXPECT_EQ(carried, count - from - 1) << "vblanks whose last pose the next vblank shows";
    EXPECT_EQ(apart, count - from - 1) << "vblanks whose poses differ from the next vblank's";

    // Each pose the world drew took its stage into the scene: the stage's sun, 40 degrees up on
    // the course's right, out of the race camera's view; the poses of the three models the frame
    // built last placed carried; no dome or sky fit, the stage holding no sky record of its own.
    // Each was drawn from what the frame built last held, none built anew: the title's own
    // world as that frame drew it, its course placed in 3D.
    EXPECT_GE(run.posesDrawn, int(count * posesEach / 2));
    const std::string poses = std::to_string(run.posesDrawn);
    EXPECT_NE(report.find("  stage take: " + poses + " stage frames taken, the last (frame "), std::string::npos)
        << report;
    EXPECT_NE(report.find(") the host world's stage of the title: the sun out of the stage camera's view; 3 models' "
                          "poses carried; no dome projected; no sky fit; " +
                          poses + " poses drawn, " + poses +
                          " from what the frame built last held: the title's own world carried as it drew it ("),
              std::string::npos)
        << report;
}

} // namespace
} // namespace qv
