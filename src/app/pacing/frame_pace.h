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

    // The run starts at startNs on the pacer's clock.
    explicit FramePace(int64_t startNs) : runStart_(startNs) {}

    // The slice hook, at the frame mark: a fresh sample for this vblank.
    void beginSample(uint64_t frame, double markGapMs);
    // The vblank's tick (ns) and how it was reached: the ms waited for it and from it to the
    // display's next vblank. Whether its interval since the tick before is measured: only
    // between paced ticks with no restart between.
    bool takeTick(int64_t tick, bool paced, double waitedMs, double toVblankMs);
    // The next interval is not measured: the clock began again.
    void restart();
    // The vblank's sample finished with what its present and its picture were, and kept
    // when its interval was measured.
    void finishSample(double presentLagMs, bool hasCommands, int32_t displayLine, bool measured);
    // A sample into the ring, the oldest going once it is full.
    void keep(const Sample& sample);
    // The frametime command's clear.
    void clear(int64_t nowNs);

    // The samples held, oldest first: i from 0 to count() - 1.
    int32_t count() const { return count_; }
    const Sample& held(int32_t i) const;
    int64_t runStart() const { return runStart_; }
    // The last vblank's tick, ns; 0 before the first.
    int64_t lastTick() const { return lastTick_; }

private:
    std::array<Sample, capacity> samples_{};
    int32_t count_ = 0;
    int32_t cursor_ = 0;
    bool restarted_ = true; // the next interval is not measured
    int64_t runStart_;
    Sample current_;
    int64_t lastTick_ = 0; // 0 when none
};

} // namespace qv
