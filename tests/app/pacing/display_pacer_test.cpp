#include "app/pacing/display_pacer.h"

#include "app/pacing/frame_clock_source.h"

#include "app/pacing/frame_pipeline.h"
#include "app/pacing/pacer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

using Pacer = test::PacerFixture;
using test::PacedRenderer;

TEST(DisplayPacerTest, TheRunsPacerKeepsTheRealClock)
{
    FramePipeline pipeline;
    DisplayPacer& pacer = pipeline.pacer();
    EXPECT_NE(dynamic_cast<FrameClock::RealSource*>(&pacer.clock().source()), nullptr);
    EXPECT_EQ(&pacer.players().frameClock(), &pacer.clock());
    EXPECT_EQ(pacer.clock().state().lockText, "not yet asked");
    EXPECT_TRUE(pacer.state().vsync);
    EXPECT_EQ(pacer.players().state().lateMs, -1.0);
    // Until the compositor gives a refresh the display is taken to refresh every tick.
    EXPECT_EQ(pacer.state().refreshMs, 16.666666666666668);
    EXPECT_EQ(pacer.state().lateMs, -1.0);
    EXPECT_EQ(pacer.state().loop.posedTime, -1.0);
    EXPECT_TRUE(pacer.state().coversDisplay);
    EXPECT_TRUE(pacer.state().snapshotDue);
    EXPECT_EQ(pacer.state().lastSecond, -1);
    EXPECT_TRUE(pacer.state().schedule.empty());
    EXPECT_FALSE(pacer.dueToPresent());
}

TEST(DisplayPacerTest, ThePacingsAreNotedAndSetTheClock)
{
    Pacer p;
    p.pacer.setWorldMode(false);
    p.pacer.setWorldMode(false);
    EXPECT_FALSE(p.pacer.clock().state().exactTicks);
    EXPECT_TRUE(p.source.asks.empty());
    p.pacer.setWorldMode(true);
    EXPECT_TRUE(p.pacer.clock().state().exactTicks);
    EXPECT_TRUE(p.pacer.clock().state().preciseSleeps);
    p.pacer.setWorldMode(false);
    EXPECT_FALSE(p.pacer.clock().state().preciseSleeps);
    EXPECT_EQ(p.source.asks, (std::vector<bool>{true, false}));
    EXPECT_EQ(p.record.events,
              (std::vector<std::string>{
                  "the players' pacing: the engine draws no world, every picture paced as before 2026-10-26",
                  "the modern pacing: the engine draws the title's world",
                  "the players' pacing: the engine draws no world, every picture paced as before 2026-10-26"}));
    // The renderer is told of each change of world once.
    EXPECT_EQ(*p.calls,
              (test::CallLog{"d3d11 setModernWorld no", "d3d11 setModernWorld yes", "d3d11 setModernWorld no"}));
}

TEST(DisplayPacerTest, TheDriversAnswersAndTheWindowsStateAreNoted)
{
    Pacer p;
    p.pacer.setWorldMode(true);
    p.pacer.setRefresh(0, 0.0, VrrState::OnUnsaid, true);
    p.pacer.setRefresh(0, 0.0, VrrState::OnUnsaid, false);
    EXPECT_FALSE(p.pacer.vrrOn());
    p.pacer.setRefresh(2, 0.0, VrrState::Active, true);
    EXPECT_FALSE(p.pacer.vrrOn());
    p.pacer.setPictureThread(true);
    p.renderer->caps.lendable = true;
    p.pacer.setWorldMode(true);
    p.pacer.setPictureThread(true);
    p.pacer.setHidden("minimised", false);
    p.pacer.setHidden("minimised", false);
    p.pacer.setHidden("", false);
    EXPECT_EQ(p.pacer.state().vrrChanges, 2u);
    EXPECT_EQ(p.pacer.state().hiddenSpells, 1u);
    const std::vector<std::string> expected{
        "the modern pacing: the engine draws the title's world",
        "the driver says variable refresh is switched on for the display (its driver does not say whether it follows "
        "this window) on the window's display",
        "variable refresh: off",
        "the driver says variable refresh is active on the window's display",
        "no thread of their own for the world's pictures: the backend in force does not say its frames may be "
        "presented by another thread. One a tick, presented by the main thread as the game's own are",
        "the world's pictures made by a thread of their own",
        "the window shows nothing (minimised): no picture of the world drawn or presented while the run is paced; the "
        "game and its sound go on at 60 a second by the clock",
        "the window shows again: the world's pictures drawn from this vblank",
    };
    EXPECT_EQ(p.record.events, expected);
}

TEST(DisplayPacerTest, TheModernPacingTicksExactlySixtyASecondAndPresentsAfterEachTick)
{
    Pacer p;
    p.pacer.setWorldMode(true);
    const int64_t start = p.source.now();
    for (uint64_t frame = 1; frame <= 60; ++frame) {
        p.pacer.beginFrame(frame, true, -1.0, true);
        p.pacer.waitTick();
        EXPECT_EQ(p.pacer.state().firstPresentTime, p.source.now());
    }
    EXPECT_EQ(p.source.now() - start, 1'000'000'000);
    EXPECT_EQ(p.pacer.state().presents, 60u);
    // Without a swap chain each picture goes out at once, right after its tick.
    EXPECT_EQ(p.calls->back(), "d3d11 present 0 paced");
    EXPECT_FALSE(p.pacer.dueToPresent());
    EXPECT_EQ(p.pacer.state().nextFrame, 61.0);
    p.pacer.beginFrame(61, false, 12.0, true);
    p.pacer.unpaced();
    EXPECT_EQ(p.record.presents.back().kind, PresentKind::unpaced);
    EXPECT_EQ(p.record.presents.back().worldTime, 12.0);
    EXPECT_EQ(p.record.events.back(), "uncapped or paused");
}

TEST(DisplayPacerTest, TheClocksWaitPresentsADuePictureOrDrawsOneAhead)
{
    Pacer p;
    // A picture that may go out before the tick (a swap chain's sync interval) is presented at
    // the start of the wait.
    p.renderer->caps.maxSyncInterval = 1;
    p.pacer.setWorldMode(true);
    p.pacer.beginFrame(1, true, -1.0, true);
    ASSERT_FALSE(p.pacer.state().presentAfterTick);
    const int64_t start = p.source.now();
    p.pacer.waitTick();
    EXPECT_EQ(p.pacer.state().firstPresentTime, start);
    EXPECT_EQ(p.pacer.state().presents, 1u);
    EXPECT_EQ(p.renderer->prerenders, 0);
    // One that goes out after the tick (no swap chain) is drawn ahead once while the clock waits.
    p.renderer->caps.maxSyncInterval = 0;
    p.pacer.setWorldMode(true);
    p.pacer.beginFrame(2, true, -1.0, true);
    ASSERT_TRUE(p.pacer.state().presentAfterTick);
    p.pacer.waitTick();
    EXPECT_EQ(p.renderer->prerenders, 1);
    EXPECT_EQ(p.pacer.state().firstPresentTime, p.source.now());
    // A display without room ends the presenting; the wait still ends on the tick.
    p.renderer->room = false;
    p.renderer->caps.maxSyncInterval = 1;
    p.pacer.setWorldMode(true);
    p.pacer.beginFrame(3, true, -1.0, true);
    const int64_t before = p.source.now();
    p.pacer.waitTick();
    EXPECT_EQ(p.pacer.state().presents, 2u);
    EXPECT_NEAR(double(p.source.now() - before), 16'666'666.67, 1.0);
}

TEST(DisplayPacerTest, BetweenFramesADuePictureIsPresentedAtMostEveryQuarterMillisecond)
{
    Pacer p;
    p.pacer.setWorldMode(true);
    p.renderer->caps.lendable = true;
    p.pacer.beginFrame(1, true, 1.0, true);
    p.pacer.markLent();
    p.pacer.presentBetweenFrames();
    EXPECT_EQ(p.pacer.state().presents, 0u); // the pictures' thread holds it
    p.pacer.beginFrame(1, true, 1.0, true);  // the vblank again, not lent
    p.pacer.presentBetweenFrames();
    EXPECT_EQ(p.pacer.state().presents, 1u);
    EXPECT_EQ(p.pacer.state().nextPresentNs, p.source.now() + 250'000);
    p.pacer.beginFrame(2, true, 2.0, true);
    p.pacer.presentBetweenFrames();
    EXPECT_EQ(p.pacer.state().presents, 1u);
    p.source.clock.advance(250'000);
    p.pacer.presentBetweenFrames();
    EXPECT_EQ(p.pacer.state().presents, 2u);
}

TEST(DisplayPacerTest, OnlyAPacedTickedModernVblankWithItsOwnThreadIsLendable)
{
    Pacer p;
    p.renderer->caps.lendable = true;
    p.pacer.setWorldMode(true);
    p.pacer.setPictureThread(true);
    EXPECT_FALSE(p.pacer.lendable(true)); // not ticked yet
    p.pacer.beginFrame(1, true, -1.0, true);
    p.pacer.waitTick();
    EXPECT_TRUE(p.pacer.lendable(true));
    EXPECT_FALSE(p.pacer.lendable(false));
    p.pacer.setHidden("cloaked", false);
    EXPECT_FALSE(p.pacer.lendable(true));
}

TEST(DisplayPacerTest, ALostDeviceIsNotedOnceAndAnotherBackendRecoversThePictures)
{
    Pacer p;
    p.renderer->caps.maxSyncInterval = 1;
    p.vblank(1);
    // The renderer's statistics tell of the loss as the vblank's pacing begins.
    p.renderer->stats.lostReason = "the GPU was removed";
    p.vblank(2);
    p.vblank(3);
    EXPECT_EQ(p.pacer.state().presents, 1u);
    EXPECT_EQ(p.pacer.state().deviceLosses, 1u);
    EXPECT_TRUE(p.pacer.lostBackendInForce());
    EXPECT_FALSE(p.pacer.dueToPresent());
    p.renderer->caps.lendable = true;
    p.pacer.setPictureThread(true);
    EXPECT_FALSE(p.pacer.lendable(true));

    PacedRenderer* other = p.addRenderer("d3d12");
    other->caps.maxSyncInterval = 1;
    p.set.makeCurrent(1);
    p.vblank(5);
    p.vblank(6);
    EXPECT_EQ(p.pacer.state().presents, 3u);
    EXPECT_EQ(p.calls->back(), "d3d12 present 1 paced");
    const std::vector<std::string> lost{
        "the device is lost (the GPU was removed): no picture drawn or presented from now on; the game and its sound "
        "go on at 60 a second by the clock",
        "another backend in force, its device not lost: pictures drawn and presented again",
    };
    std::vector<std::string> heard;
    for (const std::string& event : p.record.events)
        if (event.find("device") != std::string::npos)
            heard.push_back(event);
    EXPECT_EQ(heard, lost);
}

TEST(DisplayPacerTest, TheBackendsRunsOfWaitsThatRanOutAreNotedEachTimeTheyMove)
{
    Pacer p;
    p.renderer->caps.maxSyncInterval = 1;
    p.renderer->stats.longWaitRuns = 2; // before the pacer knew the backend: not counted
    p.renderer->stats.waitsRanOut = 30;
    p.vblank(1);
    p.renderer->stats.waitsRanOut = 35;
    p.vblank(2);
    p.renderer->stats.longWaitRuns = 3;
    p.renderer->stats.waitsRanOut = 80;
    p.vblank(3);
    p.vblank(4);
    EXPECT_EQ(p.pacer.state().stalls, 1u);
    EXPECT_EQ(p.pacer.state().runOutWaits, 50u);
    EXPECT_EQ(std::count(p.record.events.begin(), p.record.events.end(),
                         "three seconds of waits for the display's room or the GPU's frames ran out one after another; "
                         "the device, asked, is not lost"),
              1);
}

TEST(DisplayPacerTest, TheLowLatencyModeIsOnWhileTheUnlockedWorldIsPacedOnItsOwnThread)
{
    Pacer p;
    p.renderer->caps.lowLatency = true;
    p.renderer->caps.lendable = true;
    p.pacer.setWorldMode(true);
    p.pacer.setPictureThread(true);
    p.vblank(1, false, 1.0); // not yet ticked
    p.vblank(2, false, 2.0);
    EXPECT_TRUE(p.pacer.state().lowLatencyOn);
    EXPECT_EQ(p.renderer->lowLatency, (std::vector<bool>{true}));
    p.vblank(3, false, 3.0);
    p.pacer.beginFrame(4, false, 4.0, true);
    p.pacer.unpaced();
    EXPECT_EQ(p.renderer->lowLatency, (std::vector<bool>{true, false}));
    // Another renderer in force: the one the pacer had turned on is turned off.
    p.vblank(5, false, 5.0);
    p.vblank(6, false, 6.0);
    PacedRenderer* other = p.addRenderer("d3d12");
    p.set.makeCurrent(1);
    p.vblank(7, false, 7.0);
    EXPECT_EQ(p.renderer->lowLatency, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(other->lowLatency.empty());
    EXPECT_EQ(std::count(p.record.events.begin(), p.record.events.end(),
                         "the world's pictures begun when the driver says (NVIDIA Reflex): each recorded while the GPU "
                         "draws the one before"),
              2);
    EXPECT_EQ(
        std::count(p.record.events.begin(), p.record.events.end(), "the world's pictures begun on the chain's room"),
        1);
}

} // namespace
} // namespace qv
