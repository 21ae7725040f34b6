#include "app/pacing/players_pacing.h"

#include "app/display/presentation.h"
#include "app/pacing/frame_clock.h"

#include "app/pace_fakes.h"
#include "app/virtual_frame_source.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::PacedRenderer;
using test::RecordedPace;

struct Players {
    test::VirtualFrameSource source{1'000'000'000};
    FrameClock clock{source};
    PlayersPacing pacing{clock};
    Presentation set;
    PacedRenderer* renderer;
    std::shared_ptr<test::CallLog> calls = std::make_shared<test::CallLog>();
    RecordedPace record;

    Players(int32_t hz, int32_t maxSyncInterval)
    {
        auto made = std::make_unique<PacedRenderer>("classic", calls);
        renderer = made.get();
        renderer->stats.refreshHz = hz;
        renderer->caps.maxSyncInterval = maxSyncInterval;
        set.add(std::move(made));
        pacing.attach(set, &record, nullptr);
    }

    // One paced vblank; the ms waited.
    double vblank(uint64_t frame, bool vsync = true)
    {
        pacing.beginFrame(frame, vsync, true);
        return pacing.waitTick();
    }
};

struct HoldCase {
    int32_t hz;
    int32_t maxSyncInterval;
    bool vsync;
    int32_t hold;
};

class PlayersPacingHoldTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(PlayersPacingHoldTest, TheDisplayPacesWhenItsRateIsAWholeMultipleOfSixty)
{
    const HoldCase c = GetParam();
    Players p(c.hz, c.maxSyncInterval);
    p.vblank(1, c.vsync); // settles the clock on its first tick
    const int64_t before = p.source.now();
    const double waited = p.vblank(2, c.vsync);
    EXPECT_EQ(p.pacing.state().hold, c.hold);
    ASSERT_EQ(p.record.presents.size(), 2u);
    EXPECT_EQ(p.record.presents[1].kind, PresentKind::game);
    EXPECT_EQ(p.record.presents[1].interval, c.hold);
    EXPECT_EQ(p.calls->back(), "classic present " + std::to_string(c.hold));
    if (c.hold > 0) {
        // Each present waits for its refreshes; the host clock does not.
        EXPECT_EQ(waited, 0.0);
        EXPECT_EQ(p.source.now(), before);
        EXPECT_EQ(p.clock.state().nextTick, before);
        EXPECT_FALSE(p.pacing.state().lateTick);
    } else {
        EXPECT_GT(waited, 0.0);
        EXPECT_EQ(p.source.now(), before + FrameClock::tickNs);
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, PlayersPacingHoldTest,
                         ::testing::Values(HoldCase{60, 1, true, 1}, HoldCase{59, 1, true, 1}, HoldCase{61, 1, true, 1},
                                           HoldCase{62, 1, true, 0}, HoldCase{58, 4, true, 0},
                                           HoldCase{120, 4, true, 2}, HoldCase{119, 4, true, 2},
                                           HoldCase{144, 4, true, 0}, HoldCase{240, 4, true, 4},
                                           HoldCase{240, 2, true, 0}, HoldCase{60, 0, true, 0},
                                           HoldCase{60, 1, false, 0}, HoldCase{120, 4, false, 0}));

TEST(PlayersPacingTest, PacedThenUnpacedWithTheirTexts)
{
    Players p(60, 0);
    p.vblank(1);
    p.vblank(2);
    p.pacing.beginFrame(3, true, false);
    p.pacing.unpaced();
    EXPECT_FALSE(p.pacing.state().ticked);
    EXPECT_EQ(p.clock.state().nextTick, p.source.now());
    p.pacing.beginFrame(4, true, false);
    p.pacing.unpaced();
    p.vblank(5);
    EXPECT_EQ(p.record.events, (std::vector<std::string>{"paced", "uncapped or paused", "paced"}));
    ASSERT_EQ(p.record.presents.size(), 5u);
    EXPECT_EQ(p.record.presents[2].kind, PresentKind::unpaced);
    EXPECT_EQ(p.record.presents[2].interval, 0);
    EXPECT_EQ(p.calls->at(2), "classic present 0 paced"); // unsynced: the flag rides with interval 0
    EXPECT_EQ(p.pacing.state().unpacedPresents, 2u);
    EXPECT_EQ(p.pacing.state().presents, 5u);
    // An unpaced vblank's line carries no wait and begins the clock again from now.
    EXPECT_EQ(p.record.paces[2], "3 -1.000 0");
    EXPECT_EQ(p.record.notes.back(), "refresh: the compositor gave none");
}

TEST(PlayersPacingTest, TheRefreshNoteNamesTheCompositorsPeriod)
{
    Players p(120, 4);
    p.source.periodMs = 1000.0 / 120;
    p.vblank(1, false);
    p.vblank(2, false);
    EXPECT_EQ(p.record.notes.back(), "refresh: 8.33 ms, 2 a tick");
}

TEST(PlayersPacingTest, APictureNotPresentedIsCountedAsReplaced)
{
    Players p(60, 1);
    p.pacing.beginFrame(1, true, true);
    p.pacing.beginFrame(2, true, true);
    EXPECT_EQ(p.pacing.state().replaced, 1u);
    EXPECT_EQ(p.record.events, (std::vector<std::string>{"a picture replaced by the next before it was presented"}));
}

TEST(PlayersPacingTest, ALostDeviceIsPacedOnTheHostClockAndNotedOnce)
{
    Players p(60, 1);
    p.vblank(1);
    p.renderer->stats.lostReason = "the GPU went away";
    const int64_t before = p.source.now();
    p.vblank(2);
    EXPECT_EQ(p.pacing.state().hold, 0);
    EXPECT_EQ(p.source.now(), before + FrameClock::tickNs);
    p.vblank(3);
    p.renderer->stats.lostReason.clear();
    p.vblank(4);
    EXPECT_EQ(p.pacing.state().hold, 1);
    EXPECT_EQ(
        p.record.events,
        (std::vector<std::string>{
            "paced",
            "the device is lost (the GPU went away): nothing shown from now on, each tick waited for on the host's "
            "clock so the game does not run as fast as presents that show nothing return",
            "another backend in force, its device not lost: paced as `display.vsync` says again"}));
    EXPECT_TRUE(p.pacing.state().lostReason.empty());
}

TEST(PlayersPacingTest, AClockFarBehindBeginsAgainAndSaysSo)
{
    Players p(0, 0);
    p.vblank(1);
    p.source.clock.advance(100'000'000);
    const double waited = p.vblank(2);
    EXPECT_EQ(waited, 0.0);
    EXPECT_TRUE(p.pacing.state().lateTick);
    EXPECT_EQ(p.pacing.state().lateTicks, 1u);
    EXPECT_EQ(p.record.events.back(), "the game's clock fell behind by more than a tick and began again");
    EXPECT_EQ(p.record.paces.back(), "2 0.000 1");
}

TEST(PlayersPacingTest, AHeldPictureIsPresentedAgainWithItsHold)
{
    Players p(120, 2);
    p.vblank(1);
    p.pacing.presentAgain(true);
    p.pacing.unpaced();
    EXPECT_EQ(p.record.presents.back().kind, PresentKind::unpaced);
    EXPECT_EQ(p.record.presents.back().interval, 2);
    EXPECT_EQ(p.calls->back(), "classic present 2");
}

} // namespace
} // namespace qv
