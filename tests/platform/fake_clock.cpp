#include "platform/fake_clock.h"
#include "platform/event_lock.h"

#include <algorithm>

namespace qv::plat {

namespace {

template <class Next>
void moveTime(std::atomic<std::int64_t>& now, Next next)
{
    {
        // Under the event lock, so a waiter cannot miss the change between its check and its wait.
        std::lock_guard guard(eventMutex());
        now = next(now.load());
    }
    eventWake().notify_all();
}

} // namespace

void FakeClock::advance(std::int64_t durationNs)
{
    moveTime(now_, [durationNs](std::int64_t now) { return now + std::max<std::int64_t>(durationNs, 0); });
}

std::int64_t FakeClock::nowNs()
{
    return now_.load();
}

void FakeClock::sleepNs(std::int64_t durationNs)
{
    advance(durationNs);
}

void FakeClock::sleepUntilNs(std::int64_t deadlineNs)
{
    moveTime(now_, [deadlineNs](std::int64_t now) { return std::max(now, deadlineNs); });
}

void FakeClock::waitForWake(std::unique_lock<std::mutex>& eventLock, std::int64_t)
{
    eventWake().wait(eventLock);
}

} // namespace qv::plat
