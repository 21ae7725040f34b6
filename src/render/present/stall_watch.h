#pragma once

// Waits that keep running out: a watch starts at the first failed wait, or at one 2000 ms
// or more after the previous failed wait; failed waits that go on for 3000 ms within one
// watch are a stall, told once a watch. A wait that succeeds ends the watch.

namespace qv {

struct StallWatch {
    static constexpr double stallMs = 3000.0;
    static constexpr double newWatchGapMs = 2000.0;

    // A wait failed at that time; true when this failure makes the watch's stall.
    bool failed(double nowMs)
    {
        if (!watching || nowMs - lastWaitMs >= newWatchGapMs) {
            startMs = nowMs;
            watching = true;
            reported = false;
        }
        lastWaitMs = nowMs;
        if (reported || nowMs - startMs < stallMs)
            return false;
        reported = true;
        return true;
    }
    void succeeded() { watching = false; }

    bool watching = false;
    bool reported = false;
    double startMs = 0.0;
    double lastWaitMs = 0.0;
};

} // namespace qv
