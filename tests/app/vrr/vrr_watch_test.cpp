#include "app/vrr/vrr_watch.h"

#include <gtest/gtest.h>

#include <thread>

namespace qv {
namespace {

// A source that answers what it is told and counts its asks, fresh or not.
class ToldSource : public VrrSource {
public:
    ToldSource(std::atomic<VrrState>& answer, std::atomic<int>& asks, std::atomic<int>& freshAsks)
        : answer_(answer), asks_(asks), freshAsks_(freshAsks)
    {}
    const char* vendor() const override { return "Told"; }
    const char* apiName() const override { return "answer"; }
    bool open(std::string&) override { return true; }
    VrrState queryDisplay(const VrrDisplay&, bool fresh, std::string&, std::string& reason) override
    {
        ++asks_;
        if (fresh)
            ++freshAsks_;
        reason = "told nothing";
        return answer_;
    }

private:
    std::atomic<VrrState>& answer_;
    std::atomic<int>& asks_;
    std::atomic<int>& freshAsks_;
};

struct WatchFixture {
    std::atomic<VrrState> answer{VrrState::Active};
    std::atomic<int> asks{0};
    std::atomic<int> freshAsks{0};
    std::unique_ptr<VrrWatch> watch;

    WatchFixture()
    {
        std::vector<std::unique_ptr<VrrSource>> sources;
        sources.push_back(std::make_unique<ToldSource>(answer, asks, freshAsks));
        watch = std::make_unique<VrrWatch>(std::move(sources));
        watch->findDisplay = [](plat::MonitorId monitor, VrrDisplay&) { return monitor != 0; };
    }
};

TEST(VrrWatchTest, TheNextPassComesASecondLaterUntilTheAnswerHoldsThreeTimes)
{
    const struct {
        int32_t equalRun;
        VrrState answer;
        int64_t ms;
    } cases[] = {
        {0, VrrState::Active, 1000},           {1, VrrState::Active, 1000},       {2, VrrState::Off, 1000},
        {3, VrrState::Active, 10000},          {40, VrrState::Unanswered, 10000}, {3, VrrState::OnNotFollowing, 1000},
        {400, VrrState::OnNotFollowing, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vrrAskDelayMs(c.equalRun, c.answer), c.ms) << c.equalRun << " " << int(c.answer);
}

TEST(VrrWatchTest, AnotherMonitorDropsTheAnswerAtOnceAndALateAskRaisesTheGeneration)
{
    WatchFixture f;
    VrrWatch& w = *f.watch;
    w.started = true; // the query thread is left out: the asks alone are looked at
    w.state = VrrState::Active;
    EXPECT_EQ(w.ask(1), VrrState::Unanswered) << "the first monitor differs from none";
    w.state = VrrState::Active;
    EXPECT_EQ(w.ask(1), VrrState::Active);
    EXPECT_EQ(w.generation, 0);
    w.lastAskMs = vrrNowMs() - 1500;
    EXPECT_EQ(w.ask(1), VrrState::Active);
    EXPECT_EQ(w.generation, 1);
    EXPECT_EQ(w.ask(2), VrrState::Unanswered);
    EXPECT_EQ(w.monitor, 2u);
    EXPECT_EQ(w.generation, 1);
    w.askAgain();
    EXPECT_EQ(w.generation, 2);
}

TEST(VrrWatchTest, TheQueryThreadAnswersAndFindsTheDisplayAgainOnAnotherMonitor)
{
    WatchFixture f;
    VrrWatch& w = *f.watch;
    const auto waitFor = [&w](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            w.ask(w.monitor);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    w.ask(1);
    ASSERT_TRUE(waitFor([&w] { return w.state == VrrState::Active; }));
    EXPECT_EQ(vrrStatusReport(w), "Told, answer: active");
    EXPECT_EQ(f.freshAsks, 1);
    w.ask(2);
    ASSERT_TRUE(waitFor([&f] { return f.freshAsks == 2; })) << "a new monitor is found again in every source";
    f.answer = VrrState::Off;
    w.askAgain();
    ASSERT_TRUE(waitFor([&w] { return w.state == VrrState::Off; }));
}

} // namespace
} // namespace qv
