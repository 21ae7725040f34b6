#include "app/pacing/picture_loop.h"

#include "app/pacing/picture_env.h"
#include "app/pacing/present_log.h"

#include "fake_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {
namespace {

constexpr int64_t msNs = 1'000'000;
constexpr int64_t startNs = 10'000 * msNs;

// The loop's surroundings in virtual time: waits move the clock to their deadline, and the
// renderer is asked back at a set moment or after a set count of turns.
class VirtualEnv : public PictureEnv {
public:
    int64_t t = startNs;
    double askAtMs = std::numeric_limits<double>::infinity();
    int askAfterTurns = std::numeric_limits<int>::max();
    int turns = 0;
    int64_t turnCostNs = 100'000; // what a turn of the loop takes

    int64_t now() override { return t; }
    void turn() override
    {
        ++turns;
        t += turnCostNs;
    }
    bool waitUntil(double deadlineMs, bool) override
    {
        if (askAtMs <= deadlineMs) {
            t = std::max(t, int64_t(askAtMs * 1e6));
            return true;
        }
        t = std::max(t, int64_t(std::ceil(deadlineMs * 1e6)));
        return askedBack();
    }
    bool askedBack() override { return turns >= askAfterTurns || double(t) / 1e6 >= askAtMs; }
};

// A renderer whose presents take time on the virtual clock and move the swap chain's counts.
class LoopRenderer : public test::FakeRenderer {
public:
    explicit LoopRenderer(VirtualEnv& env) : FakeRenderer("d3d12", std::make_shared<test::CallLog>()), env_(env) {}

    void present(const PresentAsk& ask) override
    {
        env_.t += presentCostNs;
        asks.push_back(ask);
        ++stats.lastPresentCount;
        ++stats.presentCount;
        stats.refreshCount += refreshesEach;
        if (int(asks.size()) == loseAfter)
            stats.lostReason = "removed";
    }
    PresentStats presentStats() const override { return stats; }
    int32_t queuedPresents() const override { return queued; }
    bool waitForRoom(double) override { return true; }
    bool waitForGpu(double) override { return true; }
    void markLowLatencyFrame() override { ++marks; }

    PresentStats stats;
    std::vector<PresentAsk> asks;
    int64_t presentCostNs = 2 * msNs;
    uint64_t refreshesEach = 1;
    int32_t queued = 0;
    int loseAfter = -1;
    int marks = 0;

private:
    VirtualEnv& env_;
};

class PictureLoopTest : public testing::Test {
protected:
    PictureLoopTest()
    {
        plan.lend = true;
        plan.frame = 100;
        plan.baseMs = double(startNs) / 1e6;
        plan.baseFrame = 101.0;
        plan.state.posedTime = 99.0;
        plan.state.shownTime = 99.0;
        job.renderer = &renderer;
        job.presentLog = &log;
        job.pose = [this](double at) {
            posedAt.push_back(at);
            return true;
        };
        job.dataEnd = [this] { return dataEnd; };
    }

    PictureLoop::Record runLoop()
    {
        loop.prepare(plan, job);
        loop.run(env);
        return loop.takeRecord();
    }

    VirtualEnv env;
    LoopRenderer renderer{env};
    PresentLog log;
    PictureLoop loop;
    PictureLoop::Plan plan;
    PictureLoop::Job job;
    std::vector<double> posedAt;
    double dataEnd = 1e9;
};

TEST(PictureLoopNextDueTest, StaysOnThePeriodsGridAndSkipsSlotsLongPast)
{
    struct Case {
        double due, period, now, expected;
    };
    const Case cases[] = {
        {100, 10, 95, 110},  {100, 10, 137, 140}, {100, 10, 114, 110},
        {100, 10, 116, 120}, {100, 0, 137, 137},  {100, -5, 42, 42},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(nextDue(c.due, c.period, c.now), c.expected) << c.due << " " << c.period << " " << c.now;
}

TEST_F(PictureLoopTest, WithoutARendererPresentLogOrPoseFunctionNothingRuns)
{
    for (int missing = 0; missing < 3; ++missing) {
        PictureLoop::Job partial = job;
        if (missing == 0)
            partial.renderer = nullptr;
        else if (missing == 1)
            partial.presentLog = nullptr;
        else
            partial.pose = nullptr;
        loop.prepare(plan, partial);
        env.askAtMs = double(env.t) / 1e6 + 50;
        loop.run(env);
        const PictureLoop::Record record = loop.takeRecord();
        EXPECT_FALSE(record.ran) << missing;
        EXPECT_EQ(record.presented, 0u) << missing;
    }
    EXPECT_TRUE(renderer.asks.empty());
    EXPECT_EQ(loop.totals().lends, 0u);
}

// The console frame built since the vblank's pose is never presented as built: the first
// turn poses the world again at the time it holds.
TEST_F(PictureLoopTest, TheFirstTurnPosesAgainAndPresentsThoughTheWorldHasNotMovedThenLooksEveryQuarterMillisecond)
{
    dataEnd = 99.0; // the world has no data past the last pose
    env.askAtMs = double(startNs) / 1e6 + 10.0;
    const PictureLoop::Record record = runLoop();
    EXPECT_TRUE(record.ran);
    EXPECT_EQ(record.presented, 1u);
    EXPECT_EQ(record.posed, 1u);
    EXPECT_EQ(posedAt, (std::vector<double>{99.0}));
    EXPECT_EQ(record.atDataEnd, 1u);
    // 2 ms went to the present, 0.1 ms to each turn: the rest of the 10 ms is looked in 0.35 ms steps.
    EXPECT_GE(record.idleLooks, 20u);
    EXPECT_LE(record.idleLooks, 24u);
    ASSERT_EQ(renderer.asks.size(), 1u);
    EXPECT_EQ(loop.describeState(env.t), "not in its loop (the loop has ended, or not begun)");
    EXPECT_EQ(loop.totals().lends, 1u);
    EXPECT_EQ(loop.totals().idleLooks, record.idleLooks);
}

TEST_F(PictureLoopTest, ACapOfThirtyASecondPresentsAboutThirtyInASecond)
{
    plan.capPeriodMs = 1000.0 / 30;
    plan.state.nextCappedMs = double(startNs) / 1e6;
    env.askAtMs = double(startNs) / 1e6 + 1000.0;
    const PictureLoop::Record record = runLoop();
    EXPECT_GE(record.presented, 29u);
    EXPECT_LE(record.presented, 31u);
    EXPECT_EQ(record.posed, record.presented);
    // Each pose is newer than the one before, and each shows the world at its present's moment.
    EXPECT_TRUE(std::is_sorted(posedAt.begin(), posedAt.end()));
    EXPECT_NEAR(posedAt.back() - posedAt.front(), (record.presented - 1) * 2.0, 0.1);
    EXPECT_EQ(record.state.posedTime, posedAt.back());
    EXPECT_EQ(record.state.shownTime, posedAt.back());
    for (const PresentAsk& ask : renderer.asks) {
        EXPECT_EQ(ask.interval, 0);
        EXPECT_TRUE(ask.paced);
    }
}

TEST_F(PictureLoopTest, AScreenThatStandsStillIsGivenUpOnceAndNotWaitedForFiveSeconds)
{
    plan.paced = true;
    plan.untimed = false;
    plan.interval = 1;
    plan.hold = 1;
    plan.holdMs = 16.666;
    plan.state.waitsForShown = true;
    plan.state.cost.add(2.0);
    plan.state.lag.add(2.0);
    renderer.queued = 3; // the display never takes a picture off the queue
    const double start = double(startNs) / 1e6;
    env.askAtMs = start + 2000.0;
    const PictureLoop::Record record = runLoop();
    EXPECT_EQ(record.stoodStill, 1u);
    EXPECT_FALSE(record.state.waitsForShown);
    EXPECT_FALSE(record.state.cheapEnough);
    // Given up 3 refreshes and 50 ms after it began to wait.
    EXPECT_NEAR(record.state.retryAfterMs, start + 3 * 16.666 + 50 + 5000, 1.0);
    EXPECT_EQ(record.afterShown, 0u);
    EXPECT_GT(record.presented, 100u);
}

TEST_F(PictureLoopTest, CheapPicturesWaitForTheScreenAfterSixtyInARow)
{
    plan.paced = true;
    plan.untimed = false;
    plan.interval = 1;
    plan.holdMs = 16.666;
    plan.state.cost.add(2.0);
    plan.state.lag.add(2.0);
    renderer.stats.gpuMs = 2.0;
    env.askAfterTurns = 200;
    const PictureLoop::Record record = runLoop();
    EXPECT_TRUE(record.state.waitsForShown);
    EXPECT_TRUE(record.state.cheapEnough);
    EXPECT_GT(record.afterShown, 0u);
    EXPECT_EQ(record.stoodStill, 0u);
}

TEST_F(PictureLoopTest, TheFirstWarmupPresentsChangeNeitherSmoothedValue)
{
    renderer.stats.gpuMs = 3.0;
    plan.state.warmup = 6;
    for (const int presents : {6, 7}) {
        env = VirtualEnv{};
        // Each turn takes 0.1 ms and each present 2 ms: asked back just after the count is presented, within
        // the lend's frame.
        env.askAtMs = double(startNs) / 1e6 + presents * 2.1 - 0.05;
        const PictureLoop::Record record = runLoop();
        ASSERT_EQ(record.presented, uint64_t(presents));
        const uint64_t measured = uint64_t(presents - 6);
        EXPECT_EQ(record.state.cost.samples, measured) << presents;
        EXPECT_EQ(record.costCount, measured);
        EXPECT_EQ(record.state.lag.samples, measured) << presents;
        EXPECT_EQ(record.lagCount, measured);
        if (measured) {
            EXPECT_NEAR(record.state.cost.mean, 2.0, 1e-9);
            EXPECT_DOUBLE_EQ(record.state.lag.mean, 3.0);
            EXPECT_NEAR(record.costSumMs, 2.0 * double(measured), 1e-9);
        }
    }
}

// The game asks the renderer back at its next vblank, about a frame after the lend began, and
// waits for the picture being built. A picture that would outlast the lend begins only in the
// lend's first moments; a game that has not asked half a frame past the lend's end has a long
// frame, and pictures begin again.
TEST_F(PictureLoopTest, APictureThatWouldOutlastTheLendWaitsForTheNextUnlessTheGameIsLateToAsk)
{
    struct Case {
        const char* what;
        double pictureMs;  // each present's time, and so a picture's measured cost
        int32_t warmup;    // presents before the cost is measured: none known while it lasts
        double askAfterMs; // the recall, after the lend began
        uint64_t presented;
        uint64_t putOff;
        double heldPastAskMs; // how long the game waited for the renderer, at most
    };
    const Case cases[] = {
        {"a dear picture after the first waits for the next lend", 15.0, 0, 16.5, 1, 1, 0.0},
        {"cheap pictures fill the lend, the last that would cross it left", 2.0, 0, 16.5, 7, 1, 0.0},
        {"with no cost measured yet every picture begins", 15.0, 10, 16.5, 2, 0, 13.7},
        {"a game half a frame late to ask: its frame is long, and pictures begin", 15.0, 0, 50.0, 3, 1, 5.2},
    };
    for (const Case& c : cases) {
        env = VirtualEnv{};
        renderer.asks.clear();
        renderer.presentCostNs = int64_t(c.pictureMs * 1e6);
        plan.state.warmup = c.warmup;
        const double began = double(env.t) / 1e6;
        env.askAtMs = began + c.askAfterMs;
        const PictureLoop::Record record = runLoop();
        EXPECT_EQ(record.presented, c.presented) << c.what;
        EXPECT_EQ(record.putOff, c.putOff) << c.what;
        const double held = double(env.t) / 1e6 - env.askAtMs;
        EXPECT_LE(held, c.heldPastAskMs + 0.5) << c.what;
        EXPECT_GE(held, c.heldPastAskMs - 0.5) << c.what;
    }
    EXPECT_EQ(loop.totals().putOff, 3u);
}

TEST_F(PictureLoopTest, ALostDeviceEndsTheLoopAfterThePresentThatSaidSo)
{
    renderer.loseAfter = 3;
    renderer.stats.refreshHz = 144;
    env.askAtMs = double(startNs) / 1e6 + 1000.0;
    const PictureLoop::Record record = runLoop();
    EXPECT_TRUE(record.deviceLost);
    EXPECT_EQ(record.presented, 3u);
    EXPECT_EQ(record.refreshHz, 144);
    EXPECT_EQ(record.lastStats.lostReason, "removed");
    EXPECT_LT(double(env.t) / 1e6, env.askAtMs);
}

TEST_F(PictureLoopTest, LowLatencyPicturesAreBegunWhenTheDriverSays)
{
    plan.lowLatency = true;
    plan.interval = 0;
    env.askAfterTurns = 5;
    const PictureLoop::Record record = runLoop();
    EXPECT_EQ(record.driverBegun, record.presented);
    EXPECT_EQ(renderer.marks, int(record.presented));
    ASSERT_FALSE(renderer.asks.empty());
    EXPECT_FALSE(renderer.asks[0].paced);
}

TEST_F(PictureLoopTest, ThreeScheduledPosesPresentFourPicturesAndLogEachOnce)
{
    struct Case {
        bool movedOn;
        double nudge;
    };
    for (const Case c : {Case{false, 0.0}, Case{true, 0.03125}}) {
        renderer.asks.clear();
        posedAt.clear();
        plan.poses = {99.5, 99.75, 100.0};
        plan.state.posedTime = plan.state.shownTime = 99.25;
        std::vector<std::pair<int32_t, double>> logged;
        job.poseLogger = [&logged](int32_t index, double at) { logged.emplace_back(index, at); };
        job.movedOn = [c] { return c.movedOn; };
        loop.prepare(plan, job);
        loop.run(env);
        const PictureLoop::Record record = loop.takeRecord();
        EXPECT_EQ(record.presented, 4u);
        EXPECT_EQ(record.posed, 3u);
        ASSERT_EQ(logged.size(), 4u);
        const double expected[] = {99.25, 99.5 + c.nudge, 99.75 + c.nudge, 100.0 + c.nudge};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(logged[size_t(i)].first, i);
            EXPECT_DOUBLE_EQ(logged[size_t(i)].second, expected[i]);
        }
        for (const PresentAsk& ask : renderer.asks)
            EXPECT_EQ(ask.interval, 0);
        EXPECT_EQ(loop.describeState(env.t), "not in its loop (the loop has ended, or not begun)");
    }
}

TEST_F(PictureLoopTest, ScheduledPosesStopAtALostDevice)
{
    plan.poses = {99.5, 99.75, 100.0};
    renderer.loseAfter = 2;
    int logged = 0;
    job.poseLogger = [&logged](int32_t, double) { ++logged; };
    loop.prepare(plan, job);
    loop.runScheduled(env);
    const PictureLoop::Record record = loop.takeRecord();
    EXPECT_EQ(record.presented, 2u);
    EXPECT_EQ(logged, 2);
    EXPECT_TRUE(record.deviceLost);
}

TEST(PictureLoopStayTest, LatePresentsAddAHoldAndThenGiveUpWaitingForTheScreen)
{
    const double refresh = 16.666;
    PresentSync late;
    late.consecutive = late.world = true;
    late.asked = 1;
    late.refreshes = 2;
    late.latencyMs = 1.2 * refresh;
    PresentSync lateSoon = late;
    lateSoon.latencyMs = 1.1 * refresh;
    PresentSync onTime = late;
    onTime.refreshes = 1;
    PresentSync unasked = late;
    unasked.asked = 0;

    PictureLoop::State state;
    state.waitsForShown = state.cheapEnough = true;
    for (int i = 0; i < 7; ++i)
        PictureLoop::judgeStay(state, late, refresh);
    EXPECT_EQ(state.slowRun, 7);
    PictureLoop::judgeStay(state, unasked, refresh);
    EXPECT_EQ(state.slowRun, 7) << "a present that asked no interval says nothing";
    PictureLoop::judgeStay(state, onTime, refresh);
    EXPECT_EQ(state.slowRun, 0);
    PictureLoop::judgeStay(state, lateSoon, refresh);
    EXPECT_EQ(state.slowRun, 0) << "shown within 1.15 refreshes";
    for (int i = 0; i < 8; ++i)
        PictureLoop::judgeStay(state, late, refresh);
    EXPECT_EQ(state.extraHold, 1);
    EXPECT_EQ(state.slowRun, 0);
    EXPECT_FALSE(state.gaveUp);
    // With the extra hold, any present held longer than asked counts.
    for (int i = 0; i < 8; ++i)
        PictureLoop::judgeStay(state, lateSoon, refresh);
    EXPECT_TRUE(state.gaveUp);
    EXPECT_FALSE(state.waitsForShown);
    EXPECT_FALSE(state.cheapEnough);
}

TEST(PictureLoopWordsTest, TotalsLineCountsWhatTheRecordsHandedBack)
{
    PictureLoop loop;
    EXPECT_EQ(loop.totalsLine(), "the pictures' loop: 0 lends run, 0 pictures presented in them (0 posed again), 0 "
                                 "looks with nothing new to show, 0 pictures put off to the next lend (they would "
                                 "have run into the game's next vblank)\n");
}

} // namespace
} // namespace qv
