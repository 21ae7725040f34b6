#include "app/pacing/display_pacer.h"

#include "app/pacing/pacer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

using Pacer = test::PacerFixture;

struct ScheduleCase {
    const char* display;
    double hz; // 0: the compositor gives no timing
    int32_t maxSyncInterval;
    bool vsync;
    int32_t vrr; // the setting: 0 auto, 1 on, 2 off
    std::vector<int32_t> schedule;
    const char* presents; // the second vblank's, kind and recorded interval
    bool afterTick;       // presented right after the tick, not during the wait
};

class DisplayPacerScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(DisplayPacerScheduleTest, EachDisplayGivesItsScheduleOfPresents)
{
    const ScheduleCase& c = GetParam();
    Pacer p;
    p.display(c.hz);
    p.renderer->caps.maxSyncInterval = c.maxSyncInterval;
    p.pacer.setRefresh(c.vrr, 0.0, VrrState::Unanswered, true);
    p.vblank(1, c.vsync, 1.0);
    const size_t before = p.record.presents.size();
    const int64_t waitFrom = p.source.now();
    const double waited = p.vblank(2, c.vsync, 2.0);
    EXPECT_EQ(p.pacer.state().schedule, c.schedule);
    EXPECT_EQ(p.presentsFrom(before), c.presents);
    EXPECT_EQ(p.pacer.state().unsynced, c.afterTick);
    EXPECT_EQ(p.pacer.state().firstPresentTime, c.afterTick ? p.source.now() : waitFrom);
    // The host clock waits out every tick of the modern pacing, exactly 1/60 s apart.
    EXPECT_GT(waited, 15.0);
    EXPECT_EQ(p.pacer.state().worldPresents, 2u);
    EXPECT_EQ(p.pacer.state().loop.shownTime, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayPacerScheduleTest,
    ::testing::Values(ScheduleCase{"60Hz", 60, 4, true, 0, {1}, "w1", false},
                      ScheduleCase{"120HzIntervalFour", 120, 4, true, 0, {2}, "w2", false},
                      ScheduleCase{"120HzIntervalOne", 120, 1, true, 0, {1, 1}, "w1 a1", false},
                      ScheduleCase{"300HzIntervalOne", 300, 1, true, 0, {1, 1, 1, 1, 1}, "w1 a1 a1 a1 a1", false},
                      // Refreshes a tick are not whole: one present a tick, held a refresh.
                      ScheduleCase{"144Hz", 144, 4, true, 0, {1}, "w1", false},
                      ScheduleCase{"NoTiming", 0, 4, true, 0, {1}, "w1", false},
                      ScheduleCase{"VsyncOff", 60, 4, false, 0, {0}, "w0", true},
                      ScheduleCase{"NoSwapChain", 60, 0, true, 0, {0}, "w0", true},
                      // Variable refresh: the display follows the presents, which carry no interval.
                      ScheduleCase{"144HzVariable", 144, 4, true, 1, {1}, "w0", true}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return std::string(info.param.display); });

struct CapCase {
    const char* name;
    double maxFps;
    uint64_t worldPresents; // a second
};

class DisplayPacerCapTest : public ::testing::TestWithParam<CapCase> {};

TEST_P(DisplayPacerCapTest, TheFrameRateLimitSkipsTheWorldPicturesAboveIt)
{
    const CapCase& c = GetParam();
    Pacer p;
    p.display(60);
    p.renderer->caps.maxSyncInterval = 4;
    p.pacer.setRefresh(0, c.maxFps, VrrState::Unanswered, true);
    // The limit's slots settle over the first second; the next holds the limit's rate exactly.
    for (uint64_t frame = 1; frame <= 60; ++frame)
        p.vblank(frame, true, double(frame));
    const uint64_t settled = p.pacer.state().worldPresents;
    uint64_t skipped = 0;
    for (uint64_t frame = 61; frame <= 120; ++frame) {
        const uint64_t presents = p.pacer.state().presents;
        p.vblank(frame, true, double(frame));
        if (p.pacer.state().capSkip) {
            ++skipped;
            // A skipped tick presents nothing at all: its slot lies more than half a tick ahead.
            EXPECT_EQ(p.pacer.state().presents, presents);
            EXPECT_GT(p.pacer.state().loop.nextCappedMs, p.pacer.state().tickMs - 16.667 + 8.333);
        }
    }
    EXPECT_EQ(p.pacer.state().worldPresents - settled, c.worldPresents);
    EXPECT_EQ(skipped, 60 - c.worldPresents);
    // Nothing skipped counts as a picture replaced before the display had room.
    EXPECT_EQ(p.pacer.state().replaced, 0u);
}

INSTANTIATE_TEST_SUITE_P(Limits, DisplayPacerCapTest,
                         ::testing::Values(CapCase{"Auto", 0, 60}, CapCase{"Unlimited", -1, 60},
                                           CapCase{"JustUnderSixty", 59.5, 60}, CapCase{"Sixty", 60, 60},
                                           CapCase{"Thirty", 30, 30}, CapCase{"Twenty", 20, 20},
                                           CapCase{"FortyFive", 45, 45}),
                         [](const ::testing::TestParamInfo<CapCase>& info) { return std::string(info.param.name); });

TEST(DisplayPacerVblankTest, APictureTheDisplayHadNoRoomForIsCountedAsReplaced)
{
    Pacer p;
    p.display(60);
    p.renderer->caps.maxSyncInterval = 1;
    p.vblank(1);
    p.renderer->room = false;
    p.vblank(2);
    p.vblank(3);
    EXPECT_EQ(p.pacer.state().presents, 1u);
    EXPECT_EQ(p.pacer.state().replaced, 1u);
    p.renderer->room = true;
    p.vblank(4);
    EXPECT_EQ(p.pacer.state().replaced, 2u);
    EXPECT_EQ(std::count(p.record.events.begin(), p.record.events.end(),
                         "a picture replaced by the next before the display had room"),
              2);
}

TEST(DisplayPacerVblankTest, AHiddenWindowStopsTheWorldsPicturesButNotTheGamesOwn)
{
    Pacer p;
    p.display(60);
    p.pacer.setWorldMode(true);
    p.pacer.setHidden("minimised", false);
    p.vblank(1, true, 1.0);
    p.vblank(2, true, 2.0);
    EXPECT_EQ(p.pacer.state().presents, 0u);
    // The game's own pictures of the modern pacing still go out.
    p.vblank(3);
    EXPECT_EQ(p.pacer.state().presents, 1u);
    // Driven from outside, the world's pictures are presented all the same.
    p.pacer.setHidden("minimised", true);
    p.vblank(4, true, 4.0);
    EXPECT_EQ(p.pacer.state().worldPresents, 1u);
    EXPECT_EQ(p.pacer.state().hiddenSpells, 1u);
}

TEST(DisplayPacerVblankTest, LateTicksAreSmoothedAndTheClocksRestartsNotedOnce)
{
    Pacer p;
    p.vblank(1);
    // The host spends 5 ms after the tick before the next vblank begins.
    p.source.clock.advance(5'000'000);
    p.vblank(2);
    EXPECT_DOUBLE_EQ(p.pacer.state().lateMs, 5.0);
    EXPECT_DOUBLE_EQ(p.pacer.state().late.mean, 5.0);
    EXPECT_EQ(p.pacer.state().lateCount, 1u);
    // A host that falls more than a tick behind: the clock begins again from now.
    p.source.clock.advance(40'000'000);
    p.vblank(3);
    p.vblank(4);
    EXPECT_EQ(p.pacer.clock().state().restarts, 1u);
    EXPECT_EQ(p.pacer.state().noWaitTicks, 1u);
    EXPECT_EQ(p.pacer.state().lateTicks, 1u);
    EXPECT_EQ(std::count(p.record.events.begin(), p.record.events.end(),
                         "the game's clock fell behind by more than a tick and began again"),
              1);
    EXPECT_EQ(p.record.paces.at(2), "3 0.000 1");
}

TEST(DisplayPacerVblankTest, TheWorldTimeOfAPictureMadeNowFollowsTheClockUnderTheTimeline)
{
    Pacer p;
    test::FakeWorld world;
    double& timeline = world.timelineAt;
    timeline = 100.0;
    p.pacer.attach(p.set, &p.record, &world, nullptr);
    p.vblank(10, false, 10.0);
    EXPECT_EQ(p.pacer.state().nextFrame, 11.0);
    EXPECT_DOUBLE_EQ(p.pacer.predictWorldTime(false), 10.0); // at the tick itself
    p.source.clock.advance(8'333'333);
    EXPECT_NEAR(p.pacer.predictWorldTime(false), 10.5, 1e-6);
    // Never past the world's timeline, and never before a time already shown.
    timeline = 10.25;
    EXPECT_DOUBLE_EQ(p.pacer.predictWorldTime(false), 10.25);
    timeline = 5.0;
    EXPECT_DOUBLE_EQ(p.pacer.predictWorldTime(false), 10.0);
    // With VSync on a display that times the presents, the time is that of the display's
    // vblank the picture will be shown at: the first after half a refresh from now.
    p.display(60);
    p.source.firstVblankMs = 0.5;
    p.renderer->caps.maxSyncInterval = 1;
    timeline = 100.0;
    p.vblank(11, true, 11.0);
    p.vblank(12, true, 12.0);
    p.source.clock.advance(3'000'000);
    const double periodMs = 1000.0 / 60;
    const double shownMs = (p.pacer.predictWorldTime(true) - 12.0) * FrameClock::frameMs + p.pacer.state().lastTickMs;
    const double phase = std::fmod(shownMs - 0.5, periodMs);
    EXPECT_TRUE(phase < 1e-6 || periodMs - phase < 1e-6) << phase;
    EXPECT_GT(shownMs, p.pacer.nowMs() - periodMs / 2);
    EXPECT_LE(shownMs, p.pacer.nowMs() + periodMs / 2);
}

TEST(DisplayPacerVblankTest, DuringADiscChangeTheLastPictureIsPresentedAgainHeld)
{
    Pacer p;
    p.display(60);
    p.renderer->caps.maxSyncInterval = 1;
    p.vblank(1, true, 1.0);
    const size_t before = p.record.presents.size();
    p.pacer.presentAgain(true);
    p.pacer.waitTick();
    EXPECT_FALSE(p.pacer.state().engineRate);
    EXPECT_EQ(p.presentsFrom(before), "h1");
    p.pacer.presentAgain(true);
    p.pacer.unpaced();
    EXPECT_EQ(p.presentsFrom(before), "h1 u0");
}

} // namespace
} // namespace qv
