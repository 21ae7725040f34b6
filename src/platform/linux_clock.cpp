#include "platform/linux_clock.h"
#include "platform/event_lock.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <limits>

namespace qv::plat {

std::int64_t LinuxClock::nowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void LinuxClock::sleepNs(std::int64_t durationNs)
{
    if (durationNs > 0)
        sleepUntilNs(nowNs() + durationNs);
}

void LinuxClock::sleepUntilNs(std::int64_t deadlineNs)
{
    // An absolute deadline: a sleep cut short by a signal resumes without drifting.
    const timespec deadline{static_cast<time_t>(deadlineNs / 1'000'000'000),
                            static_cast<long>(deadlineNs % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void LinuxClock::waitForWake(std::unique_lock<std::mutex>& eventLock, std::int64_t deadlineNs)
{
    if (deadlineNs == std::numeric_limits<std::int64_t>::max()) {
        eventWake().wait(eventLock);
        return;
    }
    // The standard steady clock counts CLOCK_MONOTONIC here, the same time as nowNs.
    eventWake().wait_until(eventLock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadlineNs)));
}

} // namespace qv::plat
