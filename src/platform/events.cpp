#include "platform/events.h"
#include "platform/clock_backend.h"
#include "platform/event_lock.h"

#include <algorithm>

namespace qv::plat {

// Neither is ever destroyed: a thread may still wait on them while the process ends (a lost
// display connection makes the windowing library call exit() from whichever thread saw it),
// and destroying a condition that has waiters blocks that exit for good.
std::mutex& eventMutex()
{
    static std::mutex& lock = *new std::mutex;
    return lock;
}

std::condition_variable& eventWake()
{
    static std::condition_variable& wake = *new std::condition_variable;
    return wake;
}

Event::Event(Reset reset, bool initiallySet) : automatic_(reset == Reset::automatic), set_(initiallySet) {}

void Event::set()
{
    {
        std::lock_guard guard(eventMutex());
        set_ = true;
    }
    eventWake().notify_all();
}

void Event::reset()
{
    std::lock_guard guard(eventMutex());
    set_ = false;
}

bool Event::wait(std::int64_t timeoutNs)
{
    Event* self = this;
    return waitAny({&self, 1}, timeoutNs) == 0;
}

int waitAny(std::span<Event* const> events, std::int64_t timeoutNs)
{
    Clock& clock = currentClock();
    std::unique_lock lock(eventMutex());
    const std::int64_t start = clock.nowNs();
    const std::int64_t deadline = timeoutNs >= waitForever - start ? waitForever
                                                                   : start + std::max<std::int64_t>(timeoutNs, 0);
    for (;;) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i]->set_) {
                if (events[i]->automatic_)
                    events[i]->set_ = false;
                return static_cast<int>(i);
            }
        }
        if (deadline != waitForever && clock.nowNs() >= deadline)
            return waitTimedOut;
        clock.waitForWake(lock, deadline);
    }
}

} // namespace qv::plat
