#include "platform/clock.h"
#include "platform/events.h"
#include "platform/fake_clock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace qv::plat;

namespace {

TEST(EventTest, AutomaticEventReleasesExactlyOneOfTwoWaiters)
{
    Event ready(Event::Reset::automatic);
    Event woke(Event::Reset::automatic);
    std::atomic<int> started{0};
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            ++started;
            ready.wait();
            ++released;
            woke.set();
        });
    }
    while (started < 2)
        std::this_thread::yield();

    ready.set();
    ASSERT_TRUE(woke.wait());
    // Time for a wrongly released second waiter to show itself.
    sleepNs(20'000'000);
    EXPECT_EQ(released, 1);
    // The one set was used up by the waiter it released.
    EXPECT_FALSE(ready.wait(0));

    ready.set();
    ASSERT_TRUE(woke.wait());
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released, 2);
}

TEST(EventTest, ManualEventReleasesEveryWaiterAndStaysSet)
{
    Event gate(Event::Reset::manual);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] { released += gate.wait() ? 1 : 0; });
    gate.set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released, 3);
    EXPECT_TRUE(gate.wait(0));
    gate.reset();
    EXPECT_FALSE(gate.wait(0));
}

TEST(EventTest, InitialStateIsKept)
{
    Event automatic(Event::Reset::automatic, true);
    Event manual(Event::Reset::manual, true);
    EXPECT_TRUE(automatic.wait(0));
    EXPECT_FALSE(automatic.wait(0));
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(0));
}

TEST(EventTest, WaitAnyGivesTheLowestSetEventAndClearsOnlyThatOne)
{
    Event stop(Event::Reset::manual);
    Event wake(Event::Reset::automatic);
    Event read(Event::Reset::manual);
    Event* events[] = {&stop, &wake, &read};
    wake.set();
    read.set();
    EXPECT_EQ(waitAny(events, 0), 1);
    EXPECT_EQ(waitAny(events, 0), 2);
    EXPECT_EQ(waitAny(events, 0), 2);
    stop.set();
    EXPECT_EQ(waitAny(events, 0), 0);
}

TEST(EventTest, WaitAnyWakesWhenAnotherThreadSets)
{
    Event a(Event::Reset::automatic);
    Event b(Event::Reset::automatic);
    Event* events[] = {&a, &b};
    std::thread setter([&] { b.set(); });
    EXPECT_EQ(waitAny(events, waitForever), 1);
    setter.join();
}

// The process may end while a thread still waits on an event: a lost display connection
// makes the windowing library call exit() from whichever thread saw it.
TEST(EventTest, TheProcessEndsWhileAThreadStillWaits)
{
    EXPECT_EXIT(
        {
            alarm(20); // an exit that hangs ends by the alarm's signal, not with code 0
            static Event never(Event::Reset::manual);
            std::thread([] { static_cast<void>(never.wait(waitForever)); }).detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(EventTest, WaitAnyTimesOutWhenNothingIsSet)
{
    Event a(Event::Reset::automatic);
    Event b(Event::Reset::manual);
    Event* events[] = {&a, &b};
    EXPECT_EQ(waitAny(events, 0), waitTimedOut);
    const std::int64_t start = monotonicNs();
    EXPECT_EQ(waitAny(events, 1'000'000), waitTimedOut);
    EXPECT_GE(monotonicNs() - start, 1'000'000);
    EXPECT_EQ(waitAny({}, 0), waitTimedOut);
}

TEST(EventTest, WaitAnyTimesOutOnVirtualTimeUnderTheFakeClock)
{
    FakeClock fake(500);
    ScopedClock installed(fake);
    Event a(Event::Reset::automatic);
    Event* events[] = {&a};
    std::atomic<bool> done{false};
    int result = 0;
    std::int64_t waited = 0;
    std::thread waiter([&] {
        const std::int64_t start = monotonicNs();
        result = waitAny(events, 5'000'000);
        waited = monotonicNs() - start;
        done = true;
    });
    // Time moves only when the test moves it; the waiter cannot give up before 5 ms of it.
    while (!done) {
        fake.advance(1'000'000);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(result, waitTimedOut);
    EXPECT_GE(waited, 5'000'000);
}

} // namespace
