#include "app/pacing/frame_clock_source.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

int64_t FrameClock::RealSource::now()
{
    return plat::monotonicNs();
}

void FrameClock::RealSource::sleepMs(double ms)
{
    plat::sleepNs(int64_t(std::max(ms, 0.0)) * 1'000'000);
}

void FrameClock::RealSource::sleepPrecise(double ms)
{
    if (!(ms > 0)) {
        plat::sleepNs(0);
        return;
    }
    // In units of 100 ns, at least one, as the waitable timers of the original were armed.
    plat::sleepNs(std::max<int64_t>(std::llrint(ms * 10'000), 1) * 100);
    timerSleeps_ += 1;
}

void FrameClock::RealSource::spinUntil(int64_t ns)
{
    // The last stretch before a tick sleeps on its absolute deadline rather than spinning:
    // such a sleep ends within tens of microseconds of it here, and a spin would burn a
    // tenth of a core at 60 ticks a second.
    plat::sleepUntilNs(ns);
}

FrameClock::DisplayTiming FrameClock::RealSource::displayTiming(int32_t)
{
    return {};
}

bool FrameClock::RealSource::keepTimerResolution(bool keep)
{
    // Timer requests are never ignored for a hidden window here, so the ask always holds.
    askError_ = 0;
    kept_ = keep;
    asks_ += 1;
    asked_ = keep;
    return kept_;
}

std::string FrameClock::RealSource::describe()
{
    if (asks_ == 0)
        return {};
    if (!asked_) {
        const uint64_t pairs = asks_ / 2;
        return "Windows asked for nothing now (asked " +
               (pairs == 1 ? std::string("once") : std::to_string(pairs) + " times") +
               " and given back); the clock sleeps with Sleep";
    }
    std::string text = "Windows asked, for the modern pacing: ";
    if (kept_)
        text += "the process's timer resolution kept even while its window is hidden";
    else
        text += "the timer resolution not kept (SetProcessInformation refused it, error " + std::to_string(askError_) +
                ")";
    char counts[200];
    std::snprintf(counts, sizeof counts,
                  "; %llu sleeps on a high-resolution waitable timer, %llu with Sleep where none could be made or set, "
                  "%llu whose timer did not fire within a second",
                  (unsigned long long)timerSleeps_, (unsigned long long)fallbackSleeps_,
                  (unsigned long long)missedTimers_);
    return text + counts;
}

} // namespace qv
