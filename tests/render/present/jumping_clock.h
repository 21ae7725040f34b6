#pragma once
// Virtual time that jumps to a waiter's deadline whenever it would block: a wait that
// runs out takes exactly its length, with nobody else to move the time.

#include "platform/clock_backend.h"
#include "platform/events.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace qv {

class JumpingClock : public plat::Clock {
public:
    static constexpr int64_t msNs = 1'000'000;

    explicit JumpingClock(int64_t startNs) : now_(startNs) {}
    void advanceMs(int64_t ms) { now_ += ms * msNs; }
    double nowMs() const { return double(now_.load()) / msNs; }

    int64_t nowNs() override { return now_.load(); }
    void sleepNs(int64_t durationNs) override { now_ += std::max<int64_t>(durationNs, 0); }
    void sleepUntilNs(int64_t deadlineNs) override { now_ = std::max(now_.load(), deadlineNs); }
    void waitForWake(std::unique_lock<std::mutex>&, int64_t deadlineNs) override
    {
        if (deadlineNs != plat::waitForever)
            now_ = std::max(now_.load(), deadlineNs);
    }

private:
    std::atomic<int64_t> now_;
};

} // namespace qv
