#include "app/pictures/picture_lease_env.h"
#include "app/pictures/render_lease.h"

#include "platform/clock.h"
#include "platform/fake_clock.h"
#include "platform/thread_id.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

constexpr int64_t nsPerMs = 1'000'000;

// A job that turns like the pictures' loop, half a millisecond a turn, until asked back.
RenderLease::Job turningJob(std::atomic<int>& turns, std::atomic<uint32_t>& ranOn)
{
    return [&turns, &ranOn](RenderLease& lease) {
        ranOn = plat::currentThreadId();
        PictureLoop::LeaseEnv env(lease);
        while (!env.askedBack()) {
            ++turns;
            if (env.waitUntil(static_cast<double>(env.now()) / 1e6 + 0.5, false))
                break;
        }
    };
}

TEST(RenderLeaseTest, RecallWithNothingLentWaitsForNothing)
{
    RenderLease lease;
    EXPECT_EQ(lease.waitParked(), 0.0);
    std::atomic<int> turns{0};
    std::atomic<uint32_t> ranOn{0};
    ASSERT_TRUE(lease.start(turningJob(turns, ranOn)));
    EXPECT_EQ(lease.waitParked(), 0.0);
    EXPECT_EQ(lease.counts().recalls, 0u);
    EXPECT_EQ(lease.counts().lends, 0u);
}

TEST(RenderLeaseTest, LendsToItsThreadAndTakesTheRendererBack)
{
    RenderLease lease;
    std::atomic<int> turns{0};
    std::atomic<uint32_t> ranOn{0};
    ASSERT_TRUE(lease.start(turningJob(turns, ranOn)));
    EXPECT_TRUE(lease.start([](RenderLease&) { FAIL() << "a second start keeps the first job"; }));
    const uint32_t self = plat::currentThreadId();
    EXPECT_EQ(lease.mainThread(), self);
    EXPECT_EQ(lease.ownerThread(), self);
    EXPECT_NE(lease.picturesThread(), self);

    for (int lend = 1; lend <= 3; ++lend) {
        lease.wake();
        lease.wake(); // a second lend without a recall does nothing
        EXPECT_TRUE(lease.lent());
        while (turns.load() < lend * 3)
            std::this_thread::yield();
        lease.waitParked();
        EXPECT_FALSE(lease.lent());
        EXPECT_EQ(lease.ownerThread(), self);
        EXPECT_EQ(ranOn.load(), lease.picturesThread());
        EXPECT_EQ(lease.counts().lends, static_cast<uint64_t>(lend));
        EXPECT_EQ(lease.counts().recalls, static_cast<uint64_t>(lend));
        turns = lend * 3;
    }
    lease.stopThread();
    EXPECT_FALSE(lease.started());
    EXPECT_EQ(lease.askBackEvent(), nullptr);
}

TEST(RenderLeaseTest, SpinWaitEndsAtTheAskBack)
{
    RenderLease lease;
    std::atomic<bool> spun{false};
    std::atomic<bool> answer{false};
    ASSERT_TRUE(lease.start([&](RenderLease& held) {
        PictureLoop::LeaseEnv env(held);
        // A span far off: the wait can only end through the ask back.
        answer = env.waitUntil(static_cast<double>(env.now()) / 1e6 + 60'000.0, true);
        spun = true;
    }));
    lease.wake();
    lease.waitParked();
    EXPECT_TRUE(spun.load());
    EXPECT_TRUE(answer.load());
}

struct SlowPark {
    int64_t holdMs;
    std::vector<double> reportsAt;
    uint64_t longWaits;
};

class RenderLeaseWatchdogTest : public testing::TestWithParam<SlowPark> {};

// The job keeps the renderer a given virtual time after the ask; the recall reports at
// 100 ms and then each second, in virtual time.
TEST_P(RenderLeaseWatchdogTest, ReportsAWaitThatTakesLong)
{
    const SlowPark& slow = GetParam();
    plat::FakeClock fake(5'000 * nsPerMs);
    plat::ScopedClock installed(fake);
    RenderLease lease;
    ASSERT_TRUE(lease.start([&slow](RenderLease& held) {
        held.askBackEvent()->wait();
        for (int64_t ms = 0; ms < slow.holdMs; ms += 10) {
            plat::sleepNs(10 * nsPerMs);
            // Lets the waiting main thread see each step of virtual time.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }));
    lease.wake();
    std::vector<double> reports;
    const double waited = lease.waitParked([&reports](double ms) { reports.push_back(ms); });
    ASSERT_EQ(reports.size(), slow.reportsAt.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_GE(reports[i], slow.reportsAt[i]);
        EXPECT_LT(reports[i], slow.reportsAt[i] + 150.0);
    }
    EXPECT_GE(waited, static_cast<double>(slow.holdMs));
    EXPECT_EQ(lease.counts().longWaits, slow.longWaits);
    EXPECT_EQ(lease.counts().maxWaitMs, waited);
    EXPECT_EQ(lease.counts().totalWaitMs, waited);
}

INSTANTIATE_TEST_SUITE_P(Waits, RenderLeaseWatchdogTest,
                         testing::Values(SlowPark{0, {}, 0}, SlowPark{50, {}, 0}, SlowPark{250, {100.0}, 1},
                                         SlowPark{2500, {100.0, 1100.0, 2100.0}, 1}));

// The fatal lines go to standard output; the death test reads standard error.
void toStderr()
{
    std::fflush(stdout);
    ::dup2(2, 1);
}

TEST(RenderLeaseDeathTest, FailedHandOverEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            toStderr();
            RenderLease::fatal("the pictures' thread could not be woken for a lend");
        },
        "\\[fatal\\] the renderer's hand-over: the pictures' thread could not be woken for a lend "
        "\\(Windows error [0-9]+\\)\\. Its events are gone, so which thread holds the renderer can no "
        "longer be known; the run ends here");
}

TEST(RenderLeaseDeathTest, JobThatThrowsEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            toStderr();
            RenderLease lease;
            if (!lease.start([](RenderLease&) { throw std::runtime_error("picture"); }))
                return;
            lease.wake();
            lease.waitParked();
        },
        "\\[fatal\\] the pictures' thread's loop threw; the run ends here, as it would had the main thread "
        "drawn the picture");
}

} // namespace
} // namespace qv
