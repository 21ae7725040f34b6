#pragma once

// The run's one source of time for the frame clock: the platform's monotonic clock and
// sleeps. Sleeps of the platform clock are already precise here, so a precise sleep always
// waits on the timer and the wait for the tick's last instant sleeps too; there is no
// compositor to ask, so the display timing is never valid.

#include "app/pacing/frame_clock.h"

namespace qv {

class FrameClock::RealSource : public FrameClock::Source {
public:
    // The static instance the display pacer's clock points at.
    static RealSource& instance();

    int64_t now() override;
    void sleepMs(double ms) override;
    void sleepPrecise(double ms) override;
    void spinUntil(int64_t ns) override;
    DisplayTiming displayTiming(int32_t hz) override;
    bool keepTimerResolution(bool keep) override;
    std::string describe() override;

    bool asked = false;
    bool kept = false;
    uint32_t askError = 0;
    uint64_t asks = 0;
    uint64_t timerSleeps = 0;
    uint64_t fallbackSleeps = 0;
    uint64_t missedTimers = 0;
};

} // namespace qv
