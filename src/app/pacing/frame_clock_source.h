#pragma once

// The run's one source of time for the frame clock: the platform's monotonic clock and
// sleeps. Sleeps of the platform clock are already precise here, so a precise sleep always
// waits on the timer and the wait for the tick's last instant sleeps too; there is no
// compositor to ask, so the display timing is never valid.

#include "app/pacing/frame_clock.h"

namespace qv {

class FrameClock::RealSource : public FrameClock::Source {
public:
    int64_t now() override;
    void sleepMs(double ms) override;
    void sleepPrecise(double ms) override;
    void spinUntil(int64_t ns) override;
    DisplayTiming displayTiming(int32_t hz) override;
    bool keepTimerResolution(bool keep) override;
    std::string describe() override;

    // Sleeps on the high-resolution timer.
    uint64_t timerSleeps() const { return timerSleeps_; }

private:
    bool asked_ = false;
    bool kept_ = false;
    uint32_t askError_ = 0;
    uint64_t asks_ = 0;
    uint64_t timerSleeps_ = 0;
    uint64_t fallbackSleeps_ = 0;
    uint64_t missedTimers_ = 0;
};

} // namespace qv
