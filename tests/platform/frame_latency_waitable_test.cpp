#include "platform/gfx/frame_latency_waitable.h"

#include "platform/clock.h"
#include "platform/clock_backend.h"
#include "platform/fake_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qv::plat::gfx {
namespace {

TEST(FrameLatencyWaitableTest, RoomIsTakenByWaitsAndGivenBackBySignalsUpToTheLimit)
{
    FrameLatencyWaitable waitable(1);
    EXPECT_TRUE(waitable.event().wait(0));
    EXPECT_TRUE(waitable.wait(0));
    EXPECT_FALSE(waitable.event().wait(0));
    waitable.signal();
    waitable.signal(); // past the limit of 1: no more room
    EXPECT_TRUE(waitable.wait(0));
    EXPECT_FALSE(waitable.wait(0));
    waitable.setLimit(3);
    EXPECT_TRUE(waitable.wait(0));
    EXPECT_TRUE(waitable.wait(0));
    EXPECT_FALSE(waitable.wait(0));
}

TEST(FrameLatencyWaitableTest, WaitsRunOutOnTheInstalledClock)
{
    FakeClock fake(500);
    ScopedClock installed(fake);
    FrameLatencyWaitable waitable(1);
    ASSERT_TRUE(waitable.wait(0));
    std::atomic<bool> done{false};
    bool answer = true;
    int64_t waited = 0;
    std::thread waiter([&] {
        const int64_t start = monotonicNs();
        answer = waitable.wait(5);
        waited = monotonicNs() - start;
        done = true;
    });
    while (!done) {
        fake.advance(1'000'000);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_FALSE(answer);
    EXPECT_GE(waited, 5'000'000);
}

} // namespace
} // namespace qv::plat::gfx
