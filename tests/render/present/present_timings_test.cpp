#include "render/present/present_timings.h"

#include "platform/clock_backend.h"
#include "platform/fake_clock.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Phase = PresentTimings::Phase;

TEST(PresentTimingsTest, ARecordTakesTheFramesPhasesNamedPartsAndLanes)
{
    PresentTimings t;
    t.phases = {1, 2, 3, 4, 5, 6};
    t.named.add("uploads", 1.5);
    t.lanes[2] = {"terrain", 3.0, 2.0};
    t.marked = true;
    t.record(41, 900);

    ASSERT_NE(t.newest(), nullptr);
    const PresentTimings::FrameTimes& f = *t.newest();
    EXPECT_EQ(f.phases, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_DOUBLE_EQ(f.all, 21.0);
    EXPECT_EQ(f.present, 41u);
    EXPECT_EQ(f.gameFrame, 900u);
    EXPECT_EQ(t.phases, (std::array<double, 6>{}));
    EXPECT_DOUBLE_EQ(t.named.entries()[0].summedMs, 1.5);
    EXPECT_EQ(t.named.entries()[0].frameMs, 0.0);
    EXPECT_EQ(t.named.framesFolded(), 1u);
    EXPECT_STREQ(t.lastLanes[2].name, "terrain");
    EXPECT_EQ(t.lastLanes[2].wallMs, 3.0);
    EXPECT_EQ(t.lanes[2].name, nullptr);
    EXPECT_EQ(t.lanes[2].wallMs, 0.0);
    EXPECT_FALSE(t.marked);

    // A frame with no lanes clears the last ones.
    t.record(42, 901);
    EXPECT_EQ(t.lastLanes[2].name, nullptr);
    EXPECT_EQ(t.named.framesFolded(), 2u);
}

TEST(PresentTimingsTest, TheRingKeepsTheNewest1024Records)
{
    PresentTimings t;
    EXPECT_EQ(t.newest(), nullptr);
    for (uint64_t i = 1; i <= PresentTimings::kRing + 5; ++i)
        t.record(i, 0);
    EXPECT_EQ(t.count, PresentTimings::kRing + 5);
    ASSERT_EQ(t.frames.size(), PresentTimings::kRing);
    EXPECT_EQ(t.newest()->present, PresentTimings::kRing + 5);
    EXPECT_EQ(t.frames[4].present, PresentTimings::kRing + 5);
    EXPECT_EQ(t.frames[5].present, 6u); // the oldest kept
    EXPECT_EQ(t.named.framesFolded(), 0u);
}

TEST(PresentTimingsTest, PhasesAddTheSteadyClocksTimeWhileTheyRun)
{
    plat::FakeClock clock(5'000'000);
    plat::ScopedClock installed(clock);
    PresentTimings t;
    t.startPhase(Phase::Draw);
    EXPECT_TRUE(t.running[size_t(Phase::Draw)]);
    clock.advance(2'500'000);
    t.stopPhase(Phase::Draw);
    t.stopPhase(Phase::Draw); // not running: nothing more
    t.startPhase(Phase::Draw);
    clock.advance(1'000'000);
    t.stopPhase(Phase::Draw);
    t.stopPhase(Phase::Present); // never started
    EXPECT_DOUBLE_EQ(t.phases[size_t(Phase::Draw)], 3.5);
    EXPECT_EQ(t.phases[size_t(Phase::Present)], 0.0);
    EXPECT_FALSE(t.running[size_t(Phase::Draw)]);
}

} // namespace
} // namespace qv
