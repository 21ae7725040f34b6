#include "app/pacing/present_log.h"

#include "app/pace_fakes.h"
#include "app/virtual_frame_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

// A renderer whose present takes a set time on the virtual clock.
class TimedRenderer : public test::PacedRenderer {
public:
    explicit TimedRenderer(test::VirtualFrameSource& source)
        : PacedRenderer("d3d12", std::make_shared<test::CallLog>()), source_(source)
    {}
    void present(const PresentAsk& ask) override
    {
        PacedRenderer::present(ask);
        source_.clock.sleepNs(std::llround(takesMs * 1e6));
        ++stats.lastPresentCount;
        stats.presentCount = stats.lastPresentCount > behind ? stats.lastPresentCount - behind : 0;
    }
    // How many presents the display's count of shown presents lags behind the last made.
    uint64_t behind = 0;
    double takesMs = 1.0;

private:
    test::VirtualFrameSource& source_;
};

struct PresentLogFixture {
    test::VirtualFrameSource source{1'000'000'000};
    TimedRenderer renderer{source};
    test::RecordedPace record;
    PresentLog log;

    PresentLogFixture()
    {
        log.useClock(&source);
        log.attach(&record, nullptr);
    }
    // Presents one picture that takes the given time.
    void present(double takesMs, double posingMs = 0.0)
    {
        renderer.takesMs = takesMs;
        PresentLine line;
        line.frame = 9;
        line.interval = 1;
        line.ms = double(source.now()) / 1e6;
        line.posingMs = posingMs;
        static_cast<void>(log.writePresent(renderer, PresentAsk{1, true}, line));
    }
};

TEST(PresentLogTest, PresentLinesCarryCountDurationAndGpuTime)
{
    PresentLogFixture f;
    f.renderer.stats.gpuMs = 3.5;
    f.present(2.25);
    ASSERT_EQ(f.record.presents.size(), 1u);
    const PresentLine& line = f.record.presents[0];
    EXPECT_EQ(line.presentCount, 1u);
    EXPECT_DOUBLE_EQ(line.presentMs, 2.25);
    EXPECT_DOUBLE_EQ(line.gpuMs, 3.5);
    EXPECT_DOUBLE_EQ(f.log.meanPresentMs(), 2.25);
}

TEST(PresentLogTest, SlowPresentsAgainstTheMean)
{
    const struct {
        double mean;
        double takes;
        bool slow;
    } cases[] = {
        {0.0, 50.0, false}, // the first present only sets the mean
        {2.0, 7.9, false},  // under the 8 ms floor
        {4.0, 12.5, true},  // over three times the mean
        {4.0, 12.0, false},
    };
    for (const auto& c : cases) {
        PresentLogFixture f;
        if (c.mean > 0) // a present before that set the mean
            f.present(c.mean);
        f.present(c.takes);
        EXPECT_EQ(f.record.events.size(), c.slow ? 1u : 0u) << c.mean << " " << c.takes;
        const double mean = c.mean > 0 ? c.mean + (c.takes - c.mean) / 32 : c.takes;
        EXPECT_NEAR(f.log.meanPresentMs(), mean, 1e-9);
    }
}

TEST(PresentLogTest, SlowPresentEventsSayWhatTheFrameDid)
{
    PresentLogFixture f;
    f.log.attach(&f.record, [](std::string& text) { text = "three poses"; });
    f.present(2.5);
    f.renderer.stats.phaseMs[0] = 1.0;
    f.renderer.stats.phaseMs[5] = 20.0;
    f.renderer.stats.work[0] = {3, 4.5};
    f.renderer.stats.work[5] = {1, 0.25};
    f.renderer.stats.drawSteps[0] = {"opaque", 10.0, 2.0};
    f.renderer.stats.drawSteps[1] = {"hud", 0.5, 0.5};
    f.present(30.0, 1.5);
    ASSERT_EQ(f.record.events.size(), 3u);
    EXPECT_EQ(f.record.events[0], "the slow present's posing: three poses");
    EXPECT_EQ(f.record.events[1], "the slow present's draw, each step with what of it the thread ran: opaque 10.0 ms "
                                  "(ran 2.0), hud 0.5 ms (ran 0.5) ");
    EXPECT_EQ(f.record.events[2],
              "a slow present: 30.0 ms (presents take 3.4) - posing the world 1.5, build 1.0, textures 0.0, draw 0.0, "
              "scan-out 0.0, present 0.0, waiting for the GPU 20.0; since the present before, made on the frame's "
              "thread: 3 pipeline(s) 4.5 ms, 0 model asset(s) 0.0 ms, 0 paint(s) 0.0 ms; in the device's layer: 0 "
              "wait(s) for the GPU 0.0 ms, 0 texture(s) made 0.0 ms, 1 resource(s) let go 0.2 ms");

    // Without draw steps or posing, only the summary.
    f.renderer.stats.drawSteps[0] = {};
    f.present(300.0, 0.5);
    EXPECT_EQ(f.record.events.size(), 4u);
}

TEST(PresentLogTest, SyncLinesCountPresentsHeldLonger)
{
    PresentLogFixture f;
    const auto stats = [](uint64_t present, uint64_t refresh, double ms) {
        PresentStats s;
        s.presentCount = present;
        s.refreshCount = refresh;
        s.refreshMs = ms;
        return s;
    };
    // Presents 1 and 2 asked interval 1; present 3 asked interval 0.
    f.present(1.0);
    f.present(1.0);
    EXPECT_FALSE(f.log.writeSync(stats(1, 100, 1000.0)).consecutive);
    const struct {
        PresentStats stats;
        bool consecutive;
        int32_t refreshes;
        uint64_t seen;
        uint64_t late;
        size_t lines;
    } steps[] = {
        {stats(1, 100, 1000.0), false, 0, 0, 0, 0}, // the same count again changes nothing
        {stats(2, 102, 1033.0), true, 2, 1, 1, 1},  // stayed 2 refreshes on an interval of 1
        {stats(4, 103, 1050.0), false, 0, 1, 1, 1}, // a jump of two: no line
    };
    for (const auto& s : steps) {
        const PresentSync sync = f.log.writeSync(s.stats);
        EXPECT_EQ(sync.consecutive, s.consecutive);
        EXPECT_EQ(sync.refreshes, s.refreshes);
        EXPECT_EQ(f.log.seenShown(), s.seen);
        EXPECT_EQ(f.log.heldLonger(), s.late);
    }
    ASSERT_EQ(f.record.lines.size(), 1u);
    EXPECT_EQ(f.record.lines[0], "s 1 100 2");

    // Present 4 asked interval 0 and stayed three refreshes: never late.
    f.renderer.stats.lastPresentCount = 3;
    f.renderer.takesMs = 1.0;
    PresentLine line;
    line.interval = 0;
    static_cast<void>(f.log.writePresent(f.renderer, PresentAsk{0, true}, line));
    const PresentSync sync = f.log.writeSync(stats(5, 106, 1100.0));
    EXPECT_TRUE(sync.consecutive);
    EXPECT_EQ(sync.asked, 0);
    EXPECT_EQ(f.log.heldLonger(), 1u);
}

TEST(PresentLogTest, LatencyFromThePresentToItsRefresh)
{
    PresentLogFixture f;
    f.present(1.0); // present 1, asked at 1000 ms
    PresentStats first;
    first.presentCount = 1;
    first.refreshCount = 10;
    first.refreshMs = 1012.5;
    static_cast<void>(f.log.writeSync(first));
    f.present(1.0);
    PresentStats second = first;
    second.presentCount = 2;
    second.refreshCount = 11;
    second.refreshMs = 1030.0;
    EXPECT_DOUBLE_EQ(f.log.writeSync(second).latencyMs, 12.5);
}

TEST(PresentLogTest, EachPresentIsKeptByItsOwnCountWhileTheDisplayLagsBehind)
{
    PresentLogFixture f;
    f.renderer.behind = 2;
    // Presents 1, 2 and 3 asked intervals 1, 2 and 4; the display has shown none of them.
    for (int32_t interval : {1, 2, 4}) {
        PresentLine line;
        line.interval = interval;
        const PresentStats made = f.log.writePresent(f.renderer, PresentAsk{interval, true}, line);
        ASSERT_EQ(f.record.presents.back().presentCount, made.lastPresentCount) << "the p line names the present made";
    }
    const auto shown = [](uint64_t present, uint64_t refresh) {
        PresentStats s;
        s.presentCount = present;
        s.refreshCount = refresh;
        return s;
    };
    static_cast<void>(f.log.writeSync(shown(1, 100)));
    PresentSync sync = f.log.writeSync(shown(2, 103));
    EXPECT_EQ(sync.asked, 1) << "present 1's own interval";
    EXPECT_EQ(f.log.heldLonger(), 1u) << "it stayed three refreshes";
    sync = f.log.writeSync(shown(3, 105));
    EXPECT_EQ(sync.asked, 2);
    EXPECT_EQ(f.log.heldLonger(), 1u) << "present 2 stayed the two refreshes it asked";
}

} // namespace
} // namespace qv
