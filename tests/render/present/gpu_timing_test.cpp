#include "render/present/gpu_timing.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace qv {
namespace {

using Span = GpuTiming::Span;

// A GPU clock whose time the test sets. A frame's slot becomes readable once `lag` more
// frames have ended after it (a wait reads it at once); slots the test marks fail every
// read, or read as not valid.
class FakeGpuClock : public GpuClock {
public:
    bool works = true;
    double now = 0.0; // the GPU's time in ms at the next stamp
    uint32_t lag = 2;
    std::set<uint64_t> failingFrames; // by frame number, in the order frames end
    std::set<uint64_t> invalidFrames;
    uint64_t ended = 0;
    std::vector<std::string> calls;

    bool working() const override { return works; }
    void beginFrame(uint32_t slot) override
    {
        stamped_[slot].fill(false);
        calls.push_back("begin " + std::to_string(slot));
    }
    void endFrame(uint32_t slot) override
    {
        frameOf_[slot] = ended++;
        calls.push_back("end " + std::to_string(slot));
    }
    void stamp(uint32_t slot, uint32_t point) override
    {
        ASSERT_LT(point, kPoints);
        times_[slot][point] = now;
        stamped_[slot][point] = true;
    }
    bool readTimes(uint32_t slot, bool wait, bool& valid, double* ms, uint32_t count) override
    {
        const uint64_t frame = frameOf_[slot];
        if (failingFrames.count(frame) || (!wait && ended - frame <= lag))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            ms[i] = stamped_[slot][i] ? times_[slot][i] : 0.0;
        valid = !invalidFrames.count(frame);
        return true;
    }

private:
    std::array<std::array<double, kPoints>, kSlots> times_{};
    std::array<std::array<bool, kPoints>, kSlots> stamped_{};
    std::array<uint64_t, kSlots> frameOf_{};
};

class GpuTimingTest : public ::testing::Test {
protected:
    void SetUp() override { timing.setClock(&clock); }
    void at(double ms) { clock.now = ms; }

    FakeGpuClock clock;
    GpuTiming timing;
};

TEST_F(GpuTimingTest, ANewLedgerHasNoTotals)
{
    EXPECT_EQ(timing.lastFrameMs(), -1.0);
    EXPECT_EQ(timing.framesCounted(), 0u);
    EXPECT_FALSE(timing.probesOn());
    EXPECT_FALSE(timing.frameOpen());
    EXPECT_TRUE(timing.probeTotals().empty());
}

// Twenty frames: "models" inside "scene", "composite" on its own, a span ended without a
// begin, three probes a frame. The timings are cleared in the middle of frame 4, the read
// of frame 6 fails even when waited for, and frame 10's times are not valid. Frame 15
// brings a new probe label, frame 17 takes more probes than a frame holds, frame 18 one only.
TEST_F(GpuTimingTest, TwentyFramesWithNestingProbesLostFramesAndAResetMidFrame)
{
    clock.failingFrames = {6};
    clock.invalidFrames = {10};
    timing.setProbes(true);
    for (uint64_t f = 0; f < 20; ++f) {
        const double base = 100.0 * double(f);
        timing.beginFrame();
        ASSERT_TRUE(timing.frameOpen());
        EXPECT_EQ(timing.currentSlot(), f % 8);
        at(base);
        timing.probe("start");
        timing.beginSpan(Span::Scene);
        at(base + 1);
        timing.beginSpan(Span::Models);
        if (f == 4)
            timing.reset();
        at(base + 4);
        timing.endSpan(Span::Models);
        if (f != 18)
            timing.probe("models");
        at(base + 6);
        timing.endSpan(Span::Scene);
        if (f != 18)
            timing.probe("models");
        at(base + 7);
        timing.beginSpan(Span::Composite);
        at(base + 7 + double(f % 3));
        timing.endSpan(Span::Composite);
        timing.endSpan(Span::HudOverlay); // never begun: nothing
        at(base + 9);
        if (f == 15)
            timing.probe("late");
        if (f == 17) {
            for (uint32_t i = 0; i + 1 < GpuTiming::kProbes; ++i)
                timing.probe("x");
        }
        timing.endFrame();
    }
    // Frame 6 stays unreadable: the ledger reads up to it, then waits for it only when
    // the slot is needed again, at frame 14, and counts it lost.
    EXPECT_EQ(timing.framesIssued(), 20u);
    timing.readBack(true);
    EXPECT_EQ(timing.framesRead(), 20u);
    EXPECT_FALSE(timing.frameOpen());

    // Counted: frames 5 to 19 without 6 and 10.
    const std::vector<uint64_t> counted = {5, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    double composite = 0.0;
    for (uint64_t f : counted)
        composite += double(f % 3);
    EXPECT_EQ(timing.firstFrameToCount(), 5u);
    EXPECT_EQ(timing.framesCounted(), counted.size());
    EXPECT_EQ(timing.framesLost(), 2u);
    EXPECT_DOUBLE_EQ(timing.spanMs(Span::Scene), 6.0 * 13);
    EXPECT_DOUBLE_EQ(timing.spanMs(Span::Models), 3.0 * 13); // its own mean, not the top level
    EXPECT_DOUBLE_EQ(timing.spanWorstMs(Span::Models), 3.0);
    EXPECT_DOUBLE_EQ(timing.spanMs(Span::Composite), composite);
    EXPECT_DOUBLE_EQ(timing.spanWorstMs(Span::Composite), 2.0);
    EXPECT_DOUBLE_EQ(timing.topLevelMs(), 6.0 * 13 + composite);
    EXPECT_DOUBLE_EQ(timing.lastFrameMs(), 6.0 + 19 % 3);
    // n counts the frames that measured a span: none for spans never begun.
    for (Span s : {Span::Scene, Span::Composite})
        EXPECT_EQ(timing.spanFrames(s), 13u) << GpuTiming::spanLabel(s);
    for (Span s : {Span::HudOverlay, Span::Inset})
        EXPECT_EQ(timing.spanFrames(s), 0u) << GpuTiming::spanLabel(s);
    EXPECT_EQ(timing.spanMs(Span::HudOverlay), 0.0);

    // Frame 18 held one probe only; frame 17 went over.
    EXPECT_EQ(timing.probeFrames(), 12u);
    EXPECT_EQ(timing.overFrames(), 1u);
    const auto& totals = timing.probeTotals();
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_EQ(totals[0].order, 1u);
    EXPECT_EQ(totals[0].label, "models");
    EXPECT_DOUBLE_EQ(totals[0].ms, 6.0 * 12); // 4 and 2 ms a frame, one total
    EXPECT_EQ(totals[0].frames, 12u);         // once a frame for its two probes
    EXPECT_EQ(totals[1].order, 2u);
    EXPECT_EQ(totals[1].label, "late");
    EXPECT_DOUBLE_EQ(totals[1].ms, 3.0);
    EXPECT_EQ(totals[1].frames, 1u);
    EXPECT_EQ(totals[2].label, "x");
    EXPECT_DOUBLE_EQ(totals[2].ms, 3.0); // the last "models" to the first "x"; the rest at one time
    EXPECT_EQ(timing.slot(17 % 8).probeCount, GpuTiming::kProbes);
    EXPECT_TRUE(timing.slot(17 % 8).over);
}

TEST_F(GpuTimingTest, TheFrameOpenAtAResetIsReadButNeverCounted)
{
    clock.lag = 0;
    timing.beginFrame();
    timing.beginSpan(Span::Scene);
    timing.reset();
    at(5);
    timing.endSpan(Span::Scene);
    timing.endFrame();
    timing.readBack(false);
    EXPECT_EQ(timing.framesRead(), 1u);
    EXPECT_EQ(timing.framesCounted(), 0u);
    EXPECT_EQ(timing.lastFrameMs(), -1.0);

    timing.beginFrame();
    timing.beginSpan(Span::Scene);
    at(7);
    timing.endSpan(Span::Scene);
    timing.endFrame();
    timing.readBack(false);
    EXPECT_EQ(timing.framesCounted(), 1u);
    EXPECT_DOUBLE_EQ(timing.lastFrameMs(), 2.0);
}

TEST_F(GpuTimingTest, ResetKeepsTheLastFrameTotal)
{
    clock.lag = 0;
    timing.beginFrame();
    timing.beginSpan(Span::Terrain);
    at(3);
    timing.endSpan(Span::Terrain);
    timing.endFrame();
    timing.readBack(false);
    ASSERT_DOUBLE_EQ(timing.lastFrameMs(), 3.0);
    timing.reset();
    EXPECT_DOUBLE_EQ(timing.lastFrameMs(), 3.0);
    EXPECT_EQ(timing.spanFrames(Span::Terrain), 0u);
    EXPECT_EQ(timing.topLevelMs(), 0.0);
    EXPECT_EQ(timing.firstFrameToCount(), 1u);
}

TEST_F(GpuTimingTest, WithoutAWorkingClockNothingIsOpenedOrStamped)
{
    for (bool hasClock : {false, true}) {
        GpuTiming idle;
        clock.works = false;
        clock.calls.clear();
        idle.setClock(hasClock ? &clock : nullptr);
        idle.setProbes(true);
        idle.beginFrame();
        idle.beginSpan(Span::Scene);
        idle.probe("p");
        idle.endSpan(Span::Scene);
        idle.endFrame();
        idle.readBack(true);
        EXPECT_FALSE(idle.frameOpen());
        EXPECT_EQ(idle.framesIssued(), 0u);
        EXPECT_EQ(idle.framesCounted(), 0u);
        EXPECT_TRUE(clock.calls.empty());
    }
}

TEST_F(GpuTimingTest, AnAbandonedFrameReopensItsSlotWithItsStampsCleared)
{
    clock.lag = 0;
    timing.setProbes(true);
    timing.beginFrame();
    timing.beginSpan(Span::Smoke);
    timing.probe("a");
    timing.probe("b");
    // No endFrame: the frame is dropped.
    timing.beginFrame();
    EXPECT_EQ(timing.currentSlot(), 0u);
    EXPECT_FALSE(timing.slot(0).began[size_t(Span::Smoke)]);
    EXPECT_EQ(timing.slot(0).probeCount, 0u);
    EXPECT_EQ(clock.calls, (std::vector<std::string>{"begin 0", "begin 0"}));
}

TEST_F(GpuTimingTest, ProbesAreIgnoredWhileOff)
{
    clock.lag = 0;
    timing.beginFrame();
    timing.probe("a");
    timing.probe("b");
    EXPECT_EQ(timing.slot(0).probeCount, 0u);
    timing.endFrame();
    timing.readBack(false);
    EXPECT_EQ(timing.probeFrames(), 0u);
}

// The totals' rules for one read slot, slot by slot.
TEST(GpuTimingAccumulateTest, SpansOfOneSlot)
{
    struct Case {
        const char* name;
        bool began, ended, nested;
        double begin, end;
        double spanMs;   // added to the span's sum
        double frameMs;  // added to the frame's total
        uint64_t frames; // the frames that measured the span
    };
    const Case cases[] = {
        {"begun and ended", true, true, false, 2.0, 5.5, 3.5, 3.5, 1},
        {"ended before begun", true, true, false, 5.0, 4.0, 0.0, 0.0, 1},
        {"ended without a begin", false, true, false, 1.0, 9.0, 0.0, 0.0, 0},
        {"begun, never ended", true, false, false, 1.0, 9.0, 0.0, 0.0, 0},
        {"nested", true, true, true, 1.0, 3.0, 2.0, 0.0, 1},
    };
    for (const Case& c : cases) {
        GpuTiming timing;
        GpuTiming::Slot slot;
        const size_t s = size_t(Span::Atmosphere);
        slot.began[s] = c.began;
        slot.ended[s] = c.ended;
        slot.nested[s] = c.nested;
        slot.times[2 * s] = c.begin;
        slot.times[2 * s + 1] = c.end;
        timing.accumulate(slot, true);
        EXPECT_DOUBLE_EQ(timing.spanMs(Span::Atmosphere), c.spanMs) << c.name;
        EXPECT_DOUBLE_EQ(timing.spanWorstMs(Span::Atmosphere), c.spanMs) << c.name;
        EXPECT_EQ(timing.spanFrames(Span::Atmosphere), c.frames) << c.name;
        EXPECT_DOUBLE_EQ(timing.lastFrameMs(), c.frameMs) << c.name;
        EXPECT_DOUBLE_EQ(timing.topLevelMs(), c.frameMs) << c.name;
        EXPECT_EQ(timing.framesCounted(), 1u) << c.name;
    }
}

TEST(GpuTimingAccumulateTest, ASlotNotValidOnlyCountsALostFrame)
{
    GpuTiming timing;
    GpuTiming::Slot slot;
    slot.began[0] = slot.ended[0] = true;
    slot.times[1] = 4.0;
    slot.probeCount = 2;
    timing.accumulate(slot, false);
    EXPECT_EQ(timing.framesLost(), 1u);
    EXPECT_EQ(timing.framesCounted(), 0u);
    EXPECT_EQ(timing.spanFrames(Span::Scene), 0u);
    EXPECT_EQ(timing.probeFrames(), 0u);
    EXPECT_EQ(timing.lastFrameMs(), -1.0);
}

TEST(GpuTimingAccumulateTest, ProbeTimeRunsFromTheProbeBefore)
{
    GpuTiming timing;
    GpuTiming::Slot slot;
    const uint32_t p = GpuTiming::kFirstProbePoint;
    slot.probeCount = 4;
    slot.probeLabels[0] = "b"; // only a starting point
    slot.probeLabels[1] = "a";
    slot.probeLabels[2] = "b";
    slot.probeLabels[3] = "a";
    slot.times[p] = 10.0;
    slot.times[p + 1] = 12.0;
    slot.times[p + 2] = 11.0; // earlier than the one before: 0
    slot.times[p + 3] = 15.0;
    timing.accumulate(slot, true);
    const auto& totals = timing.probeTotals();
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].label, "a");
    EXPECT_DOUBLE_EQ(totals[0].ms, 2.0 + 4.0);
    EXPECT_EQ(totals[0].frames, 1u);
    EXPECT_EQ(totals[1].label, "b");
    EXPECT_EQ(totals[1].ms, 0.0);
    EXPECT_EQ(totals[1].order, 2u);
}

TEST(GpuTimingLabelTest, SpansHaveTheirReportLabels)
{
    EXPECT_STREQ(GpuTiming::spanLabel(Span::Scene), "scene");
    EXPECT_STREQ(GpuTiming::spanLabel(Span::TerrainShadows), "terrain shadows");
    EXPECT_STREQ(GpuTiming::spanLabel(Span::WaterWaves), "water waves");
    EXPECT_STREQ(GpuTiming::spanLabel(Span::HudOverlay), "hud overlay");
    EXPECT_STREQ(GpuTiming::spanLabel(Span::Inset), "inset");
}

} // namespace
} // namespace qv
