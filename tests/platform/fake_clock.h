#pragma once
// A clock for tests: time moves only when someone sleeps or calls advance, and a sleep
// moves it by exactly its length. Event waits with a timeout end when virtual time passes
// their deadline, so a test that waits on one must advance the clock from another thread.

#include "platform/clock_backend.h"

#include <atomic>

namespace qv::plat {

class FakeClock : public Clock {
public:
    explicit FakeClock(std::int64_t startNs = 0) : now_(startNs) {}

    void advance(std::int64_t durationNs);

    std::int64_t nowNs() override;
    void sleepNs(std::int64_t durationNs) override;
    void sleepUntilNs(std::int64_t deadlineNs) override;
    void waitForWake(std::unique_lock<std::mutex>& eventLock, std::int64_t deadlineNs) override;

private:
    // Read without the event lock, since waiters ask for the time while holding it.
    std::atomic<std::int64_t> now_;
};

} // namespace qv::plat
