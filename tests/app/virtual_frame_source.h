#pragma once

// A frame clock source in virtual time: now, sleeps and spins move a fake clock, and the
// display timing comes from a pretend compositor whose vertical blanks fall every periodMs
// from firstVblankMs on (none when periodMs is 0).

#include "app/pacing/frame_clock.h"
#include "platform/fake_clock.h"

#include <cmath>

namespace qv::test {

class VirtualFrameSource : public FrameClock::Source {
public:
    explicit VirtualFrameSource(int64_t startNs = 0) : clock(startNs) {}

    int64_t now() override { return clock.nowNs(); }
    void sleepMs(double ms) override { clock.sleepNs(int64_t(ms) * 1'000'000); }
    void sleepPrecise(double ms) override { clock.sleepNs(std::llround(ms * 1e6)); }
    void spinUntil(int64_t ns) override { clock.sleepUntilNs(ns); }
    FrameClock::DisplayTiming displayTiming(int32_t hz) override
    {
        if (periodMs <= 0)
            return {};
        const double nowMs = double(clock.nowNs()) / 1e6;
        const double last = firstVblankMs + std::floor((nowMs - firstVblankMs) / periodMs) * periodMs;
        return FrameClock::DisplayTiming::fromCompositor(periodMs, last, hz);
    }
    bool keepTimerResolution(bool keep) override { return keep; }
    std::string describe() override { return {}; }

    plat::FakeClock clock;
    double periodMs = 0.0;
    double firstVblankMs = 0.0;
};

} // namespace qv::test
