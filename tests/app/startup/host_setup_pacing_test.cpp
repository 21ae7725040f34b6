#include "app/display/host_window.h"
#include "app/startup/host_setup.h"
#include "console/system.h"
#include "core/title_module.h"
#include "platform/window_fake.h"
#include "render/frame_input.h"

#include "app/pace_fakes.h"
#include "app/pacing/frame_pipeline.h"
#include "app/pacing/paced_pictures.h"
#include "app/startup/host_fixture.h"
#include "app/virtual_frame_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace qv {
namespace {

using test::PacedRenderer;
using test::RecordedPace;

// The pictures' thread as the pipeline reaches it: the recalls kept, the lends and the
// scheduled poses heard.
struct HeardPictures : PacedPictures {
    std::vector<std::string>& heard;
    std::vector<std::string> recalls;
    double recallWaitMs = -1.0; // the thread not started
    int32_t poses = 0;
    bool wanted = false; // the pictures' thread
    bool posing = false; // the vblank's pictures lent to it

    explicit HeardPictures(std::vector<std::string>& into) : heard(into) {}
    double recall(const std::string& reason) override
    {
        recalls.push_back(reason);
        return 0.0;
    }
    double takeRecallWaitMs() override { return recallWaitMs; }
    bool threadWanted() const override { return wanted; }
    int32_t posesAsked() const override { return poses; }
    bool posesWorld(DisplayPacer&, bool) const override { return posing; }
    void lendPictures(DisplayPacer&, bool paced) override { heard.push_back(paced ? "lend paced" : "lend unpaced"); }
    void scheduledPoses(DisplayPacer&, int32_t n) override { heard.push_back("poses " + std::to_string(n)); }
    std::string threadNote(const DisplayPacer&) const override { return "on"; }
};

// The host setup as the pipeline's host, the sound's notes heard and the driver's answer
// given by the test where it gives one.
struct HeardHost : VblankHost {
    HostSetup& host;
    std::vector<std::string>& heard;
    std::function<VrrState()> driver;

    HeardHost(HostSetup& setup, std::vector<std::string>& into) : host(setup), heard(into) {}
    bool worldByEngine(IRenderer& renderer) override { return host.worldByEngine(renderer); }
    VrrState askVrr() override { return driver ? driver() : host.askVrr(); }
    bool coversItsMonitor() override { return host.coversItsMonitor(); }
    void noteSound(bool paced) override
    {
        heard.push_back(paced ? "sound paced" : "sound unpaced");
        host.noteSound(paced);
    }
    std::string driverWordText() override { return host.driverWordText(); }
    std::string timingsText() override { return host.timingsText(); }
    void notePerfState(const std::string& threadNote, bool driverAsked) override
    {
        host.notePerfState(threadNote, driverAsked);
    }
};

// A host setup with one console renderer, its frames published to a frame pipeline in
// virtual time, and the slice hook's side of each vblank.
struct Vblanks {
    test::VirtualFrameSource source{2'000'000'000};
    FramePipeline pipeline{source};
    const DisplayPacer& pacer = pipeline.pacer();
    const FramePace& pace = pipeline.framePace();
    HostSetup host;
    std::shared_ptr<test::CallLog> calls = std::make_shared<test::CallLog>();
    PacedRenderer* renderer = nullptr;
    RecordedPace record;
    std::vector<std::string> heard;
    HeardPictures pictures{heard};
    HeardHost heardHost{host, heard};
    test::FakeWorld world;
    uint64_t frame = 0;
    // What the host says of the run beside its frame.
    bool paused = false;
    bool drivenFromOutside = false;

    using Settings = std::map<std::string, std::string>;

    explicit Vblanks(const Settings& settings = {}, int32_t hz = 0, int32_t maxSync = 0,
                     std::set<std::string> supported = {})
    {
        for (const auto& [key, value] : settings)
            host.settings.values[key] = value;
        host.hooks.makeRenderers = [this, hz, maxSync, supported](HostSetup&) {
            auto made = std::make_unique<PacedRenderer>(supported.empty() ? "classic" : "d3d11", calls, supported);
            made->stats.refreshHz = hz;
            made->caps.maxSyncInterval = maxSync;
            renderer = made.get();
            std::vector<std::unique_ptr<IRenderer>> set;
            set.push_back(std::move(made));
            return set;
        };
        host.perf = &record;
        std::string reason;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(host.startRenderers(nullptr, nullptr, reason)) << reason;
        testing::internal::GetCapturedStdout();
        pipeline.attach(heardHost, host.presentation, host.perf);
        pipeline.attachPictures(&pictures);
        calls->clear();
    }

    // The world of the engine's from now on, its steps given by the test.
    void joinWorld() { pipeline.attach(heardHost, host.presentation, host.perf, &world); }

    void vblank(bool turbo = false, bool discChanging = false, bool renderPaused = false,
                const VblankSpans& spans = {1.0, 2.0, 3.0})
    {
        pipeline.markFrame(frame++, 0.0);
        PublishedFrame published = host.publishFrame(turbo, discChanging, renderPaused, spans);
        published.paused = paused;
        published.drivenFromOutside = drivenFromOutside;
        pipeline.paceVblank(published);
    }
};

// The engine draws the title's world: a title that describes it, a backend with a stage,
// `modern.world` asking for it, and VSync on a 60 Hz display.
struct ModernVblanks : Vblanks {
    explicit ModernVblanks(TitleModule& title)
        : Vblanks(Settings{{"display.vsync", "on"}, {"modern.world", "modern"}, {"renderer.backend", "d3d11"}}, 60, 1,
                  {"stage"})
    {
        host.titleModule = &title;
        host.profile.describesWorld = true;
    }
};

TEST(HostSetupPacingTest, AttachingJoinsThePacerToTheRenderersAndTheRecord)
{
    Vblanks v;
    FramePipeline pipeline{v.source};
    v.host.attachPlayer(pipeline, nullptr);
    PublishedFrame published = v.host.publishFrame(false, false, false, {});
    pipeline.paceVblank(published);
    // The frame went to the host's renderer and was presented, the vblank into its record.
    EXPECT_EQ(*v.calls, (test::CallLog{"classic setModernWorld no", "classic takeFrame", "classic present 0"}));
    EXPECT_EQ(pipeline.pacer().players().state().presents, 1u);
    EXPECT_EQ(v.record.times.size(), 1u);
}

TEST(HostSetupPacingTest, PacedVblanksTickAtSixtyASecondAndFillTheRecord)
{
    Vblanks v;
    for (int i = 0; i < 61; ++i)
        v.vblank();
    EXPECT_EQ(v.source.now(), 2'000'000'000 + 61 * FrameClock::tickNs);
    // The first paced vblank has no interval to measure.
    ASSERT_EQ(v.pace.count(), 60);
    for (int i = 0; i < 60; ++i) {
        const FramePace::Sample& s = v.pace.held(i);
        EXPECT_EQ(s.frame, uint64_t(i + 1));
        EXPECT_NEAR(s.intervalMs, 16.667, 1e-9);
        EXPECT_NEAR(s.waitedMs, 16.667, 1e-9);
        EXPECT_NEAR(s.sinceStartMs, 16.667 * (i + 2), 1e-6);
        EXPECT_EQ(s.presentLagMs, 0.0);
        EXPECT_EQ(s.toVblankMs, -1.0);
    }
    EXPECT_EQ(
        v.record.events,
        (std::vector<std::string>{
            "the players' pacing: the engine draws no world, every picture paced as before 2026-10-26", "paced"}));
    ASSERT_EQ(v.record.times.size(), 61u);
    EXPECT_TRUE(v.record.times[0].paced);
    EXPECT_EQ(v.record.times[0].pumpMs, 1.0);
    EXPECT_EQ(v.record.times[0].stageMs, 3.0);
    EXPECT_EQ(v.record.times[0].lendWaitMs, -1.0);
    EXPECT_EQ(v.pictures.recalls.back(), "the game's vblank");
    // The renderer takes the frame, then presents it after the tick.
    EXPECT_EQ(v.calls->at(0), "classic setModernWorld no");
    EXPECT_EQ(v.calls->at(1), "classic takeFrame");
    EXPECT_EQ(v.calls->at(2), "classic present 0");
    EXPECT_EQ(v.pacer.players().state().presents, 61u);
}

TEST(HostSetupPacingTest, TheRingKeepsTheNewest1024Samples)
{
    Vblanks v;
    for (int i = 0; i < 1030; ++i)
        v.vblank();
    EXPECT_EQ(v.pace.count(), 1024);
    EXPECT_EQ(v.pace.held(1023).frame, 1029u);
    EXPECT_EQ(v.pace.held(0).frame, 6u);
}

TEST(HostSetupPacingTest, WithVsyncASixtyHertzDisplayPacesEachPicture)
{
    Vblanks v(Vblanks::Settings{{"display.vsync", "on"}}, 60, 1);
    for (int i = 0; i < 3; ++i)
        v.vblank();
    EXPECT_EQ(v.pacer.players().state().hold, 1);
    EXPECT_EQ(v.calls->back(), "classic present 1");
    EXPECT_EQ(v.pace.count(), 2);
    EXPECT_EQ(v.pace.held(1).waitedMs, 0.0);
}

TEST(HostSetupPacingTest, DisplaySettingsAreReadAsWordsAndNumbers)
{
    struct Case {
        const char* key;
        const char* value;
        double maxFps;
        int32_t vrr;
    };
    const Case cases[] = {
        {"display.max_fps", "30abc", 0.0, 0},
        {"display.max_fps", "0.5", 0.0, 0},
        {"display.max_fps", "unlimited", -1.0, 0},
        {"display.max_fps", "off", -1.0, 0},
        {"display.max_fps", "", 0.0, 0},
        {"display.max_fps", "72.5", 72.5, 0},
        {"display.vrr", "On", 0.0, 1},
        {"display.vrr", "0", 0.0, 2},
        {"display.vrr", "on", 0.0, 1},
        {"display.vrr", "true", 0.0, 1},
        {"display.vrr", "false", 0.0, 2},
        {"display.vrr", "off", 0.0, 2},
        {"display.vrr", "maybe", 0.0, 0},
    };
    for (const Case& c : cases) {
        Vblanks v(Vblanks::Settings{{c.key, c.value}});
        v.vblank();
        EXPECT_EQ(v.pacer.state().maxFps, c.maxFps) << c.key << " " << c.value;
        EXPECT_EQ(v.pacer.state().vrrSetting, c.vrr) << c.key << " " << c.value;
    }
    Vblanks on(Vblanks::Settings{{"display.vrr", "on"}, {"debug.composed_window", "on"}});
    on.vblank();
    EXPECT_EQ(on.record.events.front(), "variable refresh: on");
    EXPECT_TRUE(on.pacer.state().loop.mayWaitForShown);
}

TEST(HostSetupPacingTest, DuringADiscChangeThePreviousPictureIsPresentedAgainUnpaced)
{
    Vblanks v(Vblanks::Settings{{"display.vsync", "on"}}, 120, 2);
    v.vblank();
    v.calls->clear();
    const int64_t before = v.source.now();
    v.vblank(false, true);
    v.vblank(false, true);
    EXPECT_EQ(v.source.now(), before); // unpaced: nothing waited
    EXPECT_EQ(*v.calls, (test::CallLog{"classic present 2", "classic present 2"}));
    EXPECT_EQ(v.record.presents.back().kind, PresentKind::unpaced);
    EXPECT_EQ(v.record.presents.back().interval, 2);
    EXPECT_EQ(v.record.events.back(), "uncapped or paused");
    EXPECT_EQ(v.pace.count(), 0);
    // With rendering paused by the debug server nothing is presented.
    v.calls->clear();
    v.vblank(false, true, true);
    EXPECT_TRUE(v.calls->empty());
}

TEST(HostSetupPacingTest, TurboRunsUnpacedAndTheClockBeginsAgainFromIt)
{
    Vblanks v;
    v.vblank();
    v.vblank(true);
    EXPECT_EQ(v.calls->back(), "classic present 0 paced");
    EXPECT_EQ(v.record.presents.back().kind, PresentKind::unpaced);
    EXPECT_EQ(v.pace.count(), 0);
    v.source.clock.advance(5'000'000);
    v.vblank();
    ASSERT_EQ(v.pace.count(), 1);
    // A tick after the unpaced vblank, however long the host took in between.
    EXPECT_NEAR(v.pace.held(0).intervalMs, 16.667, 1e-9);
    EXPECT_NEAR(v.pace.held(0).waitedMs, 16.667 - 5.0, 1e-9);
}

TEST(HostSetupPacingTest, AHiddenWindowIsNamedUnlessTheRunIsDrivenFromOutside)
{
    plat::FakeWindow fake;
    HostWindow window;
    window.window = &fake;
    Vblanks v;
    v.host.window = &window;
    v.vblank();
    EXPECT_EQ(v.pacer.state().hiddenReason, "");
    window.displayOff = true;
    v.vblank();
    EXPECT_EQ(v.pacer.state().hiddenReason, "the display switched off");
    window.sessionLocked = true;
    v.vblank();
    EXPECT_EQ(v.pacer.state().hiddenReason, "the session locked");
    fake.iconic = true;
    v.vblank();
    EXPECT_EQ(v.pacer.state().hiddenReason, "minimised");
    EXPECT_TRUE(v.pacer.state().hidden);
    v.drivenFromOutside = true;
    v.vblank();
    EXPECT_FALSE(v.pacer.state().hidden);

    window.sizeMoveEnded = true;
    v.vblank();
    EXPECT_FALSE(window.sizeMoveEnded);
    EXPECT_EQ(v.pacer.state().dragPauses, 0u); // the players' pacing keeps its clock
}

TEST(HostSetupPacingTest, TheHooksHearOfEachVblank)
{
    Vblanks v;
    std::vector<std::string>& heard = v.heard;
    v.pictures.recallWaitMs = 0.5;
    v.world.stepWith = [&heard](const std::function<double()>& worldTime, bool scheduled) {
        heard.push_back(std::string("world step") + (worldTime ? " timed" : "") + (scheduled ? " scheduled" : ""));
        return -1.0;
    };
    v.joinWorld();
    v.vblank();
    v.vblank(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"sound paced", "world step", "lend paced", "sound unpaced", "world step",
                                               "lend unpaced"}));
    EXPECT_EQ(v.record.times.back().lendWaitMs, 0.5);
    EXPECT_FALSE(v.record.times.back().paced);
}

TEST(HostSetupPacingTest, TheVblanksTimesCarryTheStageStepsPartsWithTheDiscLast)
{
    Vblanks v;
    v.host.stageCheckMs = 0.25;
    v.vblank(false, false, false, {1.0, 2.0, 3.0, 0.75});
    v.vblank();
    ASSERT_EQ(v.record.times.size(), 2u);
    const double* first = v.record.times[0].stageParts;
    EXPECT_EQ(std::vector<double>(first, first + 4), (std::vector<double>{0.25, -1.0, -1.0, 0.75}));
    const double* second = v.record.times[1].stageParts;
    EXPECT_EQ(std::vector<double>(second, second + 4), (std::vector<double>{-1.0, -1.0, -1.0, -1.0}))
        << "each part is the vblank's own";
}

TEST(HostSetupPacingTest, ThePresentLogsReportTheWorldStepsTimings)
{
    test::VirtualFrameSource source{1'000'000'000};
    FramePipeline pipeline{source};
    HostSetup host;
    host.attachPlayer(pipeline, nullptr);
    DisplayPacer& pacer = pipeline.pacer();
    EXPECT_TRUE(pacer.presentLog().asksPosing());
    EXPECT_TRUE(pacer.players().presentLog().asksPosing());
    EXPECT_EQ(host.timingsText(), "") << "no world, no timings";
    host.hooks.worldTimings = [] { return std::string("the timeline 0.2"); };
    EXPECT_EQ(host.timingsText(), "the timeline 0.2");
}

TEST(HostSetupPacingTest, ScheduledPosesTakeTheUnpacedVblanksOfTheEnginesWorldOnly)
{
    TitleModule title;
    ModernVblanks v(title);
    std::vector<std::string>& heard = v.heard;
    v.pictures.poses = 3;
    v.world.stepWith = [&heard](const std::function<double()>& worldTime, bool scheduled) {
        heard.push_back(scheduled ? "step at " + std::to_string(worldTime()) : "step");
        return 1.0;
    };
    v.joinWorld();
    v.vblank();
    v.vblank(true);
    // Without a machine the vblank is 0: its own picture a quarter of a vblank after the one before.
    EXPECT_EQ(heard, (std::vector<std::string>{"sound paced", "step", "lend paced", "sound unpaced",
                                               "step at -0.750000", "poses 3"}));
}

// The console frame is told its world is posed later only when the engine's world stepped
// for a pictures' thread that takes the vblank's pictures.
TEST(HostSetupPacingTest, TheFrameIsToldItsWorldIsPosedLaterOnlyWhenThePicturesThreadPosesIt)
{
    struct Case {
        bool wanted, posing;
        double stepped;
        const char* taken;
    };
    const Case cases[] = {
        {true, true, 1.0, "d3d11 takeFrame, its world posed later"},
        {true, false, 1.0, "d3d11 takeFrame"},
        {false, true, 1.0, "d3d11 takeFrame"},
        {true, true, -1.0, "d3d11 takeFrame"},
    };
    for (const Case& c : cases) {
        TitleModule title;
        ModernVblanks v(title);
        v.pictures.wanted = c.wanted;
        v.pictures.posing = c.posing;
        v.world.stepWith = [&c](const std::function<double()>&, bool) { return c.stepped; };
        v.joinWorld();
        v.vblank();
        v.calls->clear();
        v.vblank();
        EXPECT_NE(std::find(v.calls->begin(), v.calls->end(), c.taken), v.calls->end())
            << c.wanted << c.posing << c.stepped;
    }
    // Paused, the world is not paced and the frame is drawn as built.
    TitleModule title;
    ModernVblanks v(title);
    v.pictures.wanted = v.pictures.posing = true;
    v.world.stepWith = [](const std::function<double()>&, bool) { return 1.0; };
    v.joinWorld();
    v.paused = true;
    v.vblank();
    EXPECT_NE(std::find(v.calls->begin(), v.calls->end(), "d3d11 takeFrame"), v.calls->end());
}

TEST(HostSetupPacingTest, TheEnginesWorldIsPacedOnExactTicks)
{
    TitleModule title;
    ModernVblanks v(title);
    int asks = 0;
    v.heardHost.driver = [&asks] {
        ++asks;
        return VrrState::Off;
    };
    std::vector<double> worldTimes;
    v.world.stepWith = [&worldTimes](const std::function<double()>& worldTime, bool) {
        worldTimes.push_back(worldTime ? worldTime() : -2.0);
        return -1.0;
    };
    v.joinWorld();
    v.frame = 100;
    v.vblank();
    const int64_t start = v.source.now();
    for (int i = 0; i < 60; ++i)
        v.vblank();
    EXPECT_TRUE(v.pacer.state().modernPacing);
    EXPECT_TRUE(v.pipeline.driverAsked());
    EXPECT_EQ(asks, 61);
    EXPECT_EQ(v.source.now() - start, 1'000'000'000);
    EXPECT_EQ(v.pace.count(), 60);
    EXPECT_EQ(v.calls->back(), "d3d11 present 1 paced");
    // Without a pictures' thread the world steps at the vblank's own number.
    EXPECT_EQ(worldTimes.size(), 61u);
    EXPECT_EQ(worldTimes.back(), 0.0); // no machine: the vblank counter is 0

    // A drag or size of the window begins the clock again from now and measures nothing.
    plat::FakeWindow fake;
    HostWindow window;
    window.window = &fake;
    v.host.window = &window;
    window.sizeMoveEnded = true;
    v.source.clock.advance(50'000'000);
    const int64_t dragged = v.source.now();
    v.vblank();
    EXPECT_EQ(v.pacer.state().dragPauses, 1u);
    EXPECT_EQ(v.pace.count(), 60);
    EXPECT_NEAR(double(v.source.now() - dragged), 16'666'666.67, 1.0); // one exact tick from the drag
    EXPECT_NE(std::find(v.record.events.begin(), v.record.events.end(),
                        "a pause: the window dragged or sized, its loop holding the game; the clock begun again "
                        "from now, the game not behind it"),
              v.record.events.end());

    // Paused in the modern world, the vblank is not paced.
    v.paused = true;
    v.vblank();
    EXPECT_FALSE(v.record.times.back().paced);
    EXPECT_EQ(v.record.events.back(), "uncapped or paused");
}

TEST(HostSetupPacingTest, ADriverThatDoesNotSayCountsOnlyForAWindowCoveringItsMonitor)
{
    TitleModule title;
    ModernVblanks v(title);
    v.heardHost.driver = [] { return VrrState::OnUnsaid; };
    plat::FakeWindow fake;
    HostWindow window;
    window.window = &fake;
    v.host.window = &window;
    fake.moveTo({0, 0, 1920, 1080}); // framed: its client area leaves the borders uncovered
    v.vblank();
    EXPECT_FALSE(v.pacer.state().coversDisplay);
    EXPECT_FALSE(v.pacer.vrrOn());
    fake.frame = plat::WindowStyle::Borderless;
    fake.moveTo({0, 0, 1920, 1080});
    v.vblank();
    EXPECT_TRUE(v.pacer.state().coversDisplay);
    EXPECT_TRUE(v.pacer.vrrOn());
    // Without VSync the driver is not asked.
    v.host.settings.values["display.vsync"] = "off";
    v.vblank();
    EXPECT_FALSE(v.pipeline.driverAsked());
    EXPECT_EQ(v.pacer.state().vrrState, VrrState::Unanswered);
}

// The host's notes of a vblank, the first seven; the pacer's own follow them.
std::vector<std::string> hostNotes(const RecordedPace& record)
{
    return {record.notes.begin(), record.notes.begin() + std::min<size_t>(record.notes.size(), 7)};
}

// Once a vblank the run's notes: the pictures' thread's, the backend in force, the settings
// as the store holds them (or what stands for an absent one), and the driver's word when it
// was asked; the record itself keeps each only when it is new or changed.
TEST(HostSetupPacingTest, EachVblankNotesTheThreadTheBackendTheSettingsAndTheDriver)
{
    const std::string notAsked =
        "variable refresh: the driver not asked (VSync off, the players' pacing, or display.vrr names it)";
    {
        Vblanks v;
        v.vblank();
        EXPECT_EQ(hostNotes(v.record),
                  (std::vector<std::string>{"renderer.thread: on", "backend: classic", "mode: ", "display.vsync: false",
                                            "display.fullscreen: off", "modern.world: console", notAsked}));
    }
    TitleModule title;
    ModernVblanks v(title);
    v.host.settings.values["settings.mode"] = "modern";
    v.host.settings.values["display.fullscreen"] = "Borderless";
    v.heardHost.driver = [] { return VrrState::Active; };
    v.vblank();
    EXPECT_EQ(hostNotes(v.record),
              (std::vector<std::string>{"renderer.thread: on", "backend: d3d11", "mode: modern", "display.vsync: on",
                                        "display.fullscreen: Borderless", "modern.world: modern",
                                        "variable refresh: not asked yet"}));
    // VSync off: the driver is not asked, and the note says so.
    v.host.settings.values["display.vsync"] = "off";
    v.record.notes.clear();
    v.vblank();
    const std::vector<std::string> after = hostNotes(v.record);
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(after[3], "display.vsync: off");
    EXPECT_EQ(after[6], notAsked);
}

TEST(HostSetupPacingTest, ANewRendererShowsTheLastFrameAtOnce)
{
    test::HostFixture f("");
    f.start();
    System machine;
    f.host.machine = &machine;
    f.log->clear();
    std::string reply;
    f.printed([&] { EXPECT_TRUE(f.host.selectRenderer("canvas", reply)); });
    ASSERT_GE(f.log->size(), 2u);
    EXPECT_EQ(f.log->at(f.log->size() - 2), "canvas takeFrame");
    EXPECT_EQ(f.log->back(), "canvas present -1");
}

TEST(HostSetupPacingTest, TheFrameInputCarriesTheMachineAndTheWindow)
{
    System machine;
    machine.frameCounter = 42;
    plat::FakeWindow fake;
    HostWindow window;
    window.window = &fake;
    window.clientWidth = 800;
    window.clientHeight = 600;
    HostSetup host;
    host.machine = &machine;
    host.window = &window;
    host.wideInForce = true;
    host.aspectInForce = 1.25;
    const FrameInput input = host.frameInput();
    EXPECT_EQ(input.frame, 42u);
    EXPECT_EQ(input.gpu, &machine.gpu);
    EXPECT_EQ(input.capture, nullptr);
    EXPECT_EQ(input.ram, machine.bus.ram.data());
    EXPECT_EQ(input.scratchpad, machine.bus.scratchpad.data());
    EXPECT_TRUE(input.wide);
    EXPECT_EQ(input.widen, 1.25f);
    EXPECT_EQ(input.hostUiWidth, 800);
    EXPECT_EQ(input.hostUiHeight, 600);
}

} // namespace
} // namespace qv
