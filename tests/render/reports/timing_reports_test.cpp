// The CPU and GPU timing texts: per-frame statistics, the costliest frames, clearing, and
// the named parts.
#include "render/present/gpu_timing.h"
#include "render/present/named_times.h"
#include "render/present/present_timings.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

void recordFrame(PresentTimings& t, std::array<double, 6> phases, uint64_t present, uint64_t game)
{
    t.phases = phases;
    t.record(present, game);
}

TEST(PresentTimingsReportTest, OneFrameShowsTheSameNumberFourTimesAndEndsWithALineFeed)
{
    PresentTimings t;
    EXPECT_EQ(t.report("  "), "");
    recordFrame(t, {1, 2, 0.5, 0.25, 3, 0}, 7, 70);
    EXPECT_EQ(t.report("  "),
              "  cpu, ms per frame over 1 frames: build 1.000 (p50 1.000, p95 1.000, worst 1.000), textures 2.000 (p50 "
              "2.000, p95 2.000, worst 2.000), draw 0.500 (p50 0.500, p95 0.500, worst 0.500), scan-out 0.250 (p50 "
              "0.250, p95 0.250, worst 0.250), present 3.000 (p50 3.000, p95 3.000, worst 3.000), gpu wait 0.000 (p50 "
              "0.000, p95 0.000, worst 0.000), all 6.750 (p50 6.750, p95 6.750, worst 6.750)\n");
}

TEST(PresentTimingsReportTest, PercentilesOfTenFramesAndTheRingOf1024)
{
    PresentTimings t;
    for (int i = 10; i >= 1; --i) // out of order: the column is sorted
        recordFrame(t, {double(i), 0, 0, 0, 0, 0}, uint64_t(i), 0);
    const std::string text = t.report("");
    EXPECT_NE(text.find("build 5.500 (p50 6.000, p95 10.000, worst 10.000)"), std::string::npos) << text;

    for (uint64_t i = 0; i < 1500; ++i)
        t.record(i, i);
    EXPECT_EQ(t.report("").rfind("cpu, ms per frame over 1024 frames:", 0), 0u);
}

TEST(PresentTimingsReportTest, TheCostliestFramesByTheirWholeFrame)
{
    PresentTimings t;
    recordFrame(t, {1, 0, 0, 0, 0, 0}, 1, 11);
    recordFrame(t, {2, 1, 0, 0, 0, 0.5}, 2, 12);
    EXPECT_EQ(t.worstReport(3),
              "the 2 costliest of 2 frames, ms:\n"
              "  present 2 (game frame 12): 3.500 - build 2.000, textures 1.000, draw 0.000, scan-out 0.000, present "
              "0.000, gpu wait 0.500\n"
              "  present 1 (game frame 11): 1.000 - build 1.000, textures 0.000, draw 0.000, scan-out 0.000, present "
              "0.000, gpu wait 0.000\n");
    EXPECT_EQ(t.worstReport(1).rfind("the 1 costliest of 2 frames, ms:\n  present 2 ", 0), 0u);

    t.named.add("hud", 1.0);
    t.lanes[0] = {"terrain", 1, 1};
    t.clear();
    EXPECT_EQ(t.worstReport(8), "");
    EXPECT_EQ(t.report(""), "");
    EXPECT_EQ(t.count, 0u);
    EXPECT_TRUE(t.named.entries().empty());
    EXPECT_EQ(t.lanes[0].name, nullptr);
}

TEST(NamedTimesTest, MeansSinceTheLastReadThenTheSumsClear)
{
    NamedTimes named;
    EXPECT_EQ(named.report("  "), "");
    const char shapes[] = "shapes";
    const std::string shapesCopy = "shapes"; // another pointer to an equal text
    named.add(shapes, 1.0);
    named.add(shapesCopy.c_str(), 0.5);
    named.add("glow", 2.0);
    named.fold();
    named.add(shapes, 0.5);
    named.fold();
    ASSERT_EQ(named.entries().size(), 2u);
    EXPECT_EQ(named.report("  "), "  cpu, what those parts are made of, ms a frame over the 2 frames since this was "
                                  "last read: shapes 1.000, glow 1.000\n");
    EXPECT_EQ(named.report("  "), "") << "no frame since the last read";

    named.add(shapes, 3.0);
    named.fold();
    EXPECT_EQ(named.report(""), "cpu, what those parts are made of, ms a frame over the 1 frames since this was last "
                                "read: shapes 3.000, glow 0.000\n");
}

// A clock that answers for every slot at once; the test writes the slots' times.
class ReadyClock : public GpuClock {
public:
    bool works = true;
    bool working() const override { return works; }
    void beginFrame(uint32_t) override {}
    void endFrame(uint32_t) override {}
    void stamp(uint32_t, uint32_t) override {}
    bool readTimes(uint32_t, bool, bool& valid, double*, uint32_t) override
    {
        valid = false;
        return true;
    }
};

GpuTiming::Slot spanSlot(double sceneMs, double modelsMs)
{
    GpuTiming::Slot slot;
    const auto scene = uint32_t(GpuTiming::Span::Scene);
    const auto models = uint32_t(GpuTiming::Span::Models);
    slot.began[scene] = slot.ended[scene] = true;
    slot.times[2 * scene] = 10.0;
    slot.times[2 * scene + 1] = 10.0 + sceneMs;
    if (modelsMs > 0) {
        slot.began[models] = slot.ended[models] = slot.nested[models] = true;
        slot.times[2 * models] = 10.0;
        slot.times[2 * models + 1] = 10.0 + modelsMs;
    }
    return slot;
}

TEST(GpuTimingReportTest, EverySpanIsListedAndProbesFollow)
{
    GpuTiming timing;
    ReadyClock clock;
    EXPECT_EQ(timing.report("  "), "") << "no clock";
    timing.setClock(&clock);
    EXPECT_EQ(timing.report("  "), "") << "no frame read back";
    timing.accumulate(spanSlot(2.0, 1.0), true);
    GpuTiming::Slot second = spanSlot(4.0, 0.0);
    // A probe owns the time since the probe before it.
    second.probeCount = 2;
    second.probeLabels[0] = "frame";
    second.probeLabels[1] = "models start";
    second.times[GpuTiming::kFirstProbePoint] = 12.0;
    second.times[GpuTiming::kFirstProbePoint + 1] = 12.5;
    timing.accumulate(second, true);
    const std::string text = timing.report("  ");
    // A span's mean is over every counted frame and n the frames that measured it; a span no
    // frame began says it was not measured rather than 0.
    EXPECT_EQ(text.rfind("  gpu, ms per frame over 2 frames: scene 3.000 (worst 4.000, n 2), layer plane not "
                         "measured, ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(", models 0.500 (worst 1.000, n 1), "), std::string::npos) << text;
    EXPECT_NE(text.find(", inset not measured; 3.000 top-level total (nested spans excluded)\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.find('\n') + 1), "  probes, ms per frame over 1 frames:\n"
                                                "    probe #1 models start: 0.5000 ms (n 1)\n");

    clock.works = false;
    EXPECT_EQ(timing.report("  "), "") << "a clock that does not work";
    clock.works = true;
    timing.reset();
    EXPECT_EQ(timing.report("  "), "") << "cleared";
}

TEST(GpuTimingReportTest, FramesWhoseTimesTheClockCannotVouchForAreNotPrintedAsSpans)
{
    GpuTiming timing;
    ReadyClock clock;
    timing.setClock(&clock);
    timing.accumulate(spanSlot(2.0, 1.0), false);
    timing.accumulate(spanSlot(2.0, 1.0), false);
    EXPECT_EQ(timing.report("  "),
              "  gpu: the spans were not measured: the clock gave no times it could vouch for in 2 "
              "frames read back (a disjoint clock, or no frequency)\n");
    // Once one frame counts, the spans are those of the frames counted, the others dropped.
    timing.accumulate(spanSlot(2.0, 1.0), true);
    EXPECT_EQ(timing.report("  ").rfind("  gpu, ms per frame over 1 frames (some dropped): scene 2.000 ", 0), 0u);
}

} // namespace
} // namespace qv
