#pragma once

// The run's record of how each vblank was paced: a ring of the newest 1024 measured
// vblanks, shared with the frametime command. Times are ns on the pacer's clock.

#include <array>
#include <cstdint>

namespace qv {

class FramePace {
public:
    struct Sample {
        uint64_t frame = 0;
        double sinceStartMs = 0.0;
        double intervalMs = 0.0;   // since the previous paced tick; 0 when not measured
        double markGapMs = 0.0;    // from the end of the previous vblank's work to this mark
        double waitedMs = 0.0;     // waiting for the tick; 0 when unpaced
        double presentLagMs = 0.0; // from the tick to the vblank's first present
        double toVblankMs = -1.0;  // from the tick to the display's next vblank; -1 without timing
        bool hasCommands = false;
        int32_t displayLine = 0; // the first video-memory line of the display area
    };

    static constexpr int32_t capacity = 1024;

    // The run starts now on the real clock, or at startNs on another.
    FramePace();
    explicit FramePace(int64_t startNs) : runStart(startNs) {}

    std::array<Sample, capacity> samples{};
    int32_t count = 0;
    int32_t cursor = 0;
    bool restarted = true; // the next interval is not measured
    int64_t runStart;
    Sample current;
    int64_t tickTime = 0;
    int64_t lastTick = 0; // 0 when none
    int64_t lastMark = 0; // the end of the previous vblank's work; 0 before the first

    // The slice hook, at the frame mark: a fresh sample for this vblank.
    void beginSample(uint64_t frame, double markGapMs);
    // The measured sample goes into the ring.
    void store();
    // The frametime command's clear.
    void clear(int64_t nowNs);
};

} // namespace qv
