#include "app/pacing/display_pacer.h"

#include "app/pacing/pacer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

// A pacer whose renderer may be lent, on a 60 Hz display that takes sync intervals up to 4.
struct LendFixture : PacerFixture {
    LendFixture()
    {
        display(60);
        renderer->caps.maxSyncInterval = 4;
        renderer->caps.waitable = true;
        renderer->caps.lendable = true;
    }

    // A paced vblank of the engine's world with the settings given.
    PictureLoop::Plan plan(bool vsync, double maxFps, bool threadWanted = true)
    {
        pacer.setRefresh(2, maxFps, VrrState::Unanswered, true);
        pacer.setWorldMode(true);
        pacer.setPictureThread(threadWanted);
        vblank(7, vsync, 7.0);
        return pacer.planLend(true);
    }
};

TEST(PacerLendTest, NothingIsLentWithoutAThreadOfTheWorldsOwnOrOnAnUnpacedVblank)
{
    LendFixture f;
    const PictureLoop::Plan refused = f.plan(true, 0.0, false);
    EXPECT_FALSE(refused.lend);
    EXPECT_EQ(refused.frame, 7u);
    EXPECT_TRUE(refused.untimed);
    EXPECT_FALSE(refused.paced);
    EXPECT_EQ(refused.hold, 1);
    EXPECT_EQ(refused.capPeriodMs, 0.0);

    EXPECT_TRUE(f.plan(true, 0.0).lend);
    EXPECT_FALSE(f.pacer.planLend(false).lend);
}

TEST(PacerLendTest, ThePlanCarriesTheCapTheHoldAndTheClock)
{
    struct Case {
        bool vsync;
        double maxFps;
        double capPeriodMs;
        int32_t hold;
        int32_t interval;
        bool untimed;
        bool snap;
    };
    const Case cases[] = {
        {false, 0.0, 0.0, 1, 0, true, false},         // VSync off, no limit: each at once
        {false, 100.0, 10.0, 1, 0, true, false},      // VSync off: the limit is the cap
        {true, 0.0, 0.0, 1, 1, false, true},          // each picture a refresh
        {true, 30.0, 0.0, 2, 2, false, true},         // 30 a second held two refreshes
        {true, 40.0, 1000.0 / 40, 1, 1, false, true}, // 1.5 refreshes: the host's clock caps
    };
    for (const Case& c : cases) {
        LendFixture f;
        const PictureLoop::Plan plan = f.plan(c.vsync, c.maxFps);
        SCOPED_TRACE(std::to_string(c.vsync) + " " + std::to_string(c.maxFps));
        ASSERT_TRUE(plan.lend);
        EXPECT_NEAR(plan.capPeriodMs, c.capPeriodMs, 1e-9);
        EXPECT_EQ(plan.hold, c.hold);
        EXPECT_EQ(plan.interval, c.interval);
        EXPECT_EQ(plan.untimed, c.untimed);
        EXPECT_EQ(plan.paced, !c.untimed);
        EXPECT_EQ(plan.snapToRefresh, c.snap);
        EXPECT_NEAR(plan.holdMs, c.hold * f.pacer.state().refreshMs, 1e-9);
        EXPECT_EQ(plan.baseMs, f.pacer.state().lastTickMs);
        EXPECT_EQ(plan.baseFrame, 8.0);
        EXPECT_EQ(plan.state.posedTime, 7.0);
    }
}

TEST(PacerLendTest, ARecordThatDidNotRunChangesNothing)
{
    LendFixture f;
    f.plan(true, 0.0);
    const uint64_t presents = f.pacer.state().presents;
    const PresentCounters before = f.pacer.counters();
    const PictureLoop::State loop = f.pacer.state().loop;
    PictureLoop::Record record;
    record.presented = 5;
    record.atDataEnd = 2;
    record.state.posedTime = 42.0;
    f.pacer.takeLendRecord(record);
    EXPECT_EQ(f.pacer.state().presents, presents);
    EXPECT_EQ(f.pacer.counters().worldPresents, before.worldPresents);
    EXPECT_EQ(f.pacer.state().loop.posedTime, loop.posedTime);
    EXPECT_EQ(std::count(f.record.events.begin(), f.record.events.end(),
                         "the world held where its data ends: the game behind its clock"),
              0);
}

TEST(PacerLendTest, TheRecordReachesTheCountsAndTheWorldHeldEventIsWrittenOnceASpell)
{
    LendFixture f;
    f.plan(true, 0.0);
    PictureLoop::Record earlier; // a lend before showed the world at 9
    earlier.ran = true;
    earlier.state.shownTime = 9.0;
    f.pacer.takeLendRecord(earlier);
    PictureLoop::Record record;
    record.ran = true;
    record.presented = 4;
    record.posed = 3;
    record.poseRefused = 1;
    record.atDataEnd = 2;
    record.afterShown = 1;
    record.anyPresented = true;
    record.firstPresent = 123;
    record.refreshHz = 120;
    record.costSumMs = 8.0;
    record.costCount = 4;
    record.state.posedTime = 8.5;
    record.state.shownTime = 8.5;
    record.state.waitsForShown = true;

    auto heldEvents = [&f] {
        return std::count(f.record.events.begin(), f.record.events.end(),
                          "the world held where its data ends: the game behind its clock");
    };
    f.pacer.beginFrame(8, true, 8.0, true); // nothing of this vblank presented yet
    const uint64_t presents = f.pacer.state().presents;
    const uint64_t worldPresents = f.pacer.state().worldPresents;
    f.pacer.takeLendRecord(record);
    EXPECT_EQ(f.pacer.state().presents - presents, 4u);
    EXPECT_EQ(f.pacer.state().worldPresents - worldPresents, 4u);
    EXPECT_EQ(f.pacer.state().worldPosedAgain, 3u);
    EXPECT_EQ(f.pacer.state().refusedPoses, 1u);
    EXPECT_EQ(f.pacer.state().heldAtDataEnd, 2u);
    EXPECT_EQ(f.pacer.state().afterShown, 1u);
    EXPECT_TRUE(f.pacer.state().presented);
    EXPECT_EQ(f.pacer.state().firstPresentTime, 123);
    EXPECT_EQ(f.pacer.state().refreshHz, 120);
    EXPECT_EQ(f.pacer.clock().state().refreshHz, 120);
    EXPECT_EQ(f.pacer.state().costSumMs, 8.0);
    EXPECT_EQ(f.pacer.state().loop.posedTime, 8.5);
    EXPECT_EQ(f.pacer.state().loop.shownTime, 9.0) << "the highest shown stays";
    EXPECT_TRUE(f.pacer.state().loop.waitsForShown);
    EXPECT_EQ(heldEvents(), 1);

    f.pacer.takeLendRecord(record);
    EXPECT_EQ(heldEvents(), 1) << "the same spell";
    record.atDataEnd = 0;
    f.pacer.takeLendRecord(record);
    record.atDataEnd = 1;
    f.pacer.takeLendRecord(record);
    EXPECT_EQ(heldEvents(), 2) << "a lend without it began a new spell";

    record.stoodStill = 1;
    f.pacer.takeLendRecord(record);
    EXPECT_EQ(f.pacer.state().stoodStill, 1u);
    EXPECT_EQ(f.record.events.back(), "the display's count of the pictures it has shown stood still: the next begun "
                                      "on the chain's room, and the count not gone by for five seconds");
}

TEST(PacerLendTest, TheSummaryTellsTimedFromUntimedPacing)
{
    LendFixture f;
    f.plan(true, 30.0);
    PacingSummary timed = f.pacer.pacingSummary(0);
    EXPECT_EQ(timed.mode, PresentTiming::byDisplay);
    EXPECT_TRUE(timed.vsync);
    EXPECT_NEAR(timed.refreshHz, 60.0, 0.01);
    EXPECT_EQ(timed.hold, 2);
    EXPECT_TRUE(timed.limitByHold);
    EXPECT_FALSE(timed.refreshFollows);
    EXPECT_TRUE(timed.timed);
    EXPECT_FALSE(timed.mainThreadPresents);
    EXPECT_EQ(timed.stepsPerSecond, 60u);

    LendFixture g;
    g.plan(false, 0.0, false);
    PictureLoop::Record costed;
    costed.ran = true;
    costed.state = g.pacer.state().loop;
    costed.state.cost.add(4.0);
    g.pacer.takeLendRecord(costed);
    const PacingSummary untimed = g.pacer.pacingSummary(-5);
    EXPECT_EQ(untimed.mode, PresentTiming::neither);
    EXPECT_EQ(untimed.refreshHz, double(g.pacer.state().refreshHz));
    EXPECT_EQ(untimed.hold, 1);
    EXPECT_FALSE(untimed.timed);
    EXPECT_TRUE(untimed.mainThreadPresents);
    EXPECT_EQ(untimed.costMs, 4.0) << "a second without samples gives the smoothed mean";
}

} // namespace
} // namespace qv::test
