#pragma once
// The swappable clock behind clock.h and behind the timeouts of events.h.

#include "platform/scoped_install.h"

#include <cstdint>
#include <mutex>

namespace qv::plat {

class Clock {
public:
    virtual ~Clock() = default;

    virtual std::int64_t nowNs() = 0;
    virtual void sleepNs(std::int64_t durationNs) = 0;
    virtual void sleepUntilNs(std::int64_t deadlineNs) = 0;
    // Blocks an event waiter, which holds the event lock, until events change or the
    // deadline may have come; the waiter checks again either way.
    virtual void waitForWake(std::unique_lock<std::mutex>& eventLock, std::int64_t deadlineNs) = 0;
};

Clock& currentClock();
// Installs a clock (nullptr: the system's) and returns the one it replaced.
Clock* installClock(Clock* clock);

using ScopedClock = ScopedInstall<Clock, installClock>;

} // namespace qv::plat
