#include "platform/clock.h"
#include "platform/linux_clock.h"

#include <atomic>

namespace qv::plat {

namespace {

std::atomic<Clock*> installedClock{nullptr};

} // namespace

Clock& currentClock()
{
    if (Clock* clock = installedClock.load(std::memory_order_acquire))
        return *clock;
    static LinuxClock native;
    return native;
}

Clock* installClock(Clock* clock)
{
    return installedClock.exchange(clock, std::memory_order_acq_rel);
}

std::int64_t monotonicNs()
{
    return currentClock().nowNs();
}

void sleepNs(std::int64_t durationNs)
{
    currentClock().sleepNs(durationNs);
}

void sleepUntilNs(std::int64_t deadlineNs)
{
    currentClock().sleepUntilNs(deadlineNs);
}

} // namespace qv::plat
