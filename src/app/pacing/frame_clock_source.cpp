#include "app/pacing/frame_clock_source.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

FrameClock::RealSource& FrameClock::RealSource::instance()
{
    static constinit RealSource source;
    return source;
}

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
    timerSleeps += 1;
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
    askError = 0;
    kept = keep;
    asks += 1;
    asked = keep;
    return kept;
}

std::string FrameClock::RealSource::describe()
{
    if (asks == 0)
        return {};
    if (!asked) {
        const uint64_t pairs = asks / 2;
        return "Windows asked for nothing now (asked " +
               (pairs == 1 ? std::string("once") : std::to_string(pairs) + " times") +
               " and given back); the clock sleeps with Sleep";
    }
    std::string text = "Windows asked, for the modern pacing: ";
    if (kept)
        text += "the process's timer resolution kept even while its window is hidden";
    else
        text += "the timer resolution not kept (SetProcessInformation refused it, error " + std::to_string(askError) +
                ")";
    char counts[200];
    std::snprintf(counts, sizeof counts,
                  "; %llu sleeps on a high-resolution waitable timer, %llu with Sleep where none could be made or set, "
                  "%llu whose timer did not fire within a second",
                  (unsigned long long)timerSleeps, (unsigned long long)fallbackSleeps,
                  (unsigned long long)missedTimers);
    return text + counts;
}

} // namespace qv
