#include "app/display_pacer.h"

#include "app/frame_clock_source.h"
#include "app/presentation.h"

#include "pace_fakes.h"
#include "virtual_frame_source.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::PacedRenderer;
using test::RecordedPace;

// The pacer's clock source that also keeps the timer-resolution asks.
class AskingSource : public test::VirtualFrameSource {
public:
    using VirtualFrameSource::VirtualFrameSource;
    bool keepTimerResolution(bool keep) override
    {
        asks.push_back(keep);
        return keep;
    }
    std::vector<bool> asks;
};

struct Pacer {
    AskingSource source{3'000'000'000};
    DisplayPacer pacer{source};
    Presentation set;
    std::shared_ptr<test::CallLog> calls = std::make_shared<test::CallLog>();
    PacedRenderer* renderer;
    RecordedPace record;

    Pacer()
    {
        auto made = std::make_unique<PacedRenderer>("d3d11", calls);
        renderer = made.get();
        set.add(std::move(made));
        pacer.renderers = pacer.players.renderers = &set;
        pacer.perf = pacer.players.perf = &record;
        pacer.log.record = pacer.players.log.record = &record;
        pacer.attached = true;
    }
};

TEST(DisplayPacerTest, TheRunsPacerKeepsTheRealClock)
{
    DisplayPacer pacer;
    EXPECT_EQ(pacer.clock.source, &FrameClock::RealSource::instance());
    EXPECT_EQ(pacer.players.clock, &pacer.clock);
    EXPECT_EQ(pacer.clock.lockText, "not yet asked");
    EXPECT_TRUE(pacer.vsync);
    EXPECT_EQ(pacer.players.lateMs, -1.0);
}

TEST(DisplayPacerTest, ThePacingsAreNotedAndSetTheClock)
{
    Pacer p;
    p.pacer.setWorldMode(false);
    p.pacer.setWorldMode(false);
    EXPECT_FALSE(p.pacer.clock.exactTicks);
    EXPECT_TRUE(p.source.asks.empty());
    p.pacer.setWorldMode(true);
    EXPECT_TRUE(p.pacer.clock.exactTicks);
    EXPECT_TRUE(p.pacer.clock.preciseSleeps);
    p.pacer.setWorldMode(false);
    EXPECT_FALSE(p.pacer.clock.preciseSleeps);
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
    EXPECT_EQ(p.pacer.vrrChanges, 2u);
    EXPECT_EQ(p.pacer.hiddenSpells, 1u);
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
        EXPECT_EQ(p.pacer.firstPresentTime, p.source.now());
    }
    EXPECT_EQ(p.source.now() - start, 1'000'000'000);
    EXPECT_EQ(p.pacer.presents, 60u);
    EXPECT_EQ(p.calls->back(), "d3d11 present 1 paced");
    EXPECT_FALSE(p.pacer.dueToPresent());
    EXPECT_EQ(p.pacer.nextFrame, 61.0);
    p.pacer.beginFrame(61, false, 12.0, true);
    p.pacer.unpaced();
    EXPECT_EQ(p.record.presents.back().kind, PresentKind::unpaced);
    EXPECT_EQ(p.record.presents.back().worldTime, 12.0);
    EXPECT_EQ(p.record.events.back(), "uncapped or paused");
}

TEST(DisplayPacerTest, TheClocksWaitPresentsADuePictureOrDrawsOneAhead)
{
    Pacer p;
    p.pacer.setWorldMode(true);
    // A picture that may go out before the tick is presented at the start of the wait.
    p.pacer.beginFrame(1, true, -1.0, true);
    p.pacer.presentAfterTick = false;
    const int64_t start = p.source.now();
    p.pacer.waitTick();
    EXPECT_EQ(p.pacer.firstPresentTime, start);
    EXPECT_EQ(p.pacer.presents, 1u);
    EXPECT_EQ(p.renderer->prerenders, 0);
    // One that goes out after the tick is drawn ahead once while the clock waits.
    p.pacer.beginFrame(2, true, -1.0, true);
    p.pacer.waitTick();
    EXPECT_EQ(p.renderer->prerenders, 1);
    EXPECT_EQ(p.pacer.firstPresentTime, p.source.now());
    // A display without room ends the presenting; the wait still ends on the tick.
    p.renderer->room = false;
    p.pacer.beginFrame(3, true, -1.0, true);
    p.pacer.presentAfterTick = false;
    const int64_t before = p.source.now();
    p.pacer.waitTick();
    EXPECT_EQ(p.pacer.presents, 2u);
    EXPECT_NEAR(double(p.source.now() - before), 16'666'666.67, 1.0);
}

TEST(DisplayPacerTest, BetweenFramesADuePictureIsPresentedAtMostEveryQuarterMillisecond)
{
    Pacer p;
    p.pacer.setWorldMode(true);
    p.renderer->caps.lendable = true;
    p.pacer.beginFrame(1, true, -1.0, true);
    p.pacer.lent = true;
    p.pacer.presentBetweenFrames();
    EXPECT_EQ(p.pacer.presents, 0u); // the pictures' thread holds it
    p.pacer.lent = false;
    p.pacer.presentBetweenFrames();
    EXPECT_EQ(p.pacer.presents, 1u);
    EXPECT_EQ(p.pacer.nextPresentNs, p.source.now() + 250'000);
    p.pacer.beginFrame(2, true, -1.0, true);
    p.pacer.presentBetweenFrames();
    EXPECT_EQ(p.pacer.presents, 1u);
    p.source.clock.advance(250'000);
    p.pacer.presentBetweenFrames();
    EXPECT_EQ(p.pacer.presents, 2u);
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

} // namespace
} // namespace qv
