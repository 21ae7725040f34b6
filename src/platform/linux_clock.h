#pragma once
// The system's monotonic clock: clock_gettime and clock_nanosleep on CLOCK_MONOTONIC.

#include "platform/clock_backend.h"

namespace qv::plat {

class LinuxClock : public Clock {
public:
    std::int64_t nowNs() override;
    void sleepNs(std::int64_t durationNs) override;
    void sleepUntilNs(std::int64_t deadlineNs) override;
    void waitForWake(std::unique_lock<std::mutex>& eventLock, std::int64_t deadlineNs) override;
};

} // namespace qv::plat
