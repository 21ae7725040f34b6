#pragma once

// The pacing in a few figures, for the pacing trace and the pacing report.

#include <cstdint>

namespace qv {

struct PacingSummary {
    int32_t mode = 0; // 2 presents timed by the display; else 1 with VSync and variable refresh, 0 without
    bool vsync = false;
    double refreshHz = 0.0;
    double maxFps = 0.0;
    int32_t hold = 1;
    bool limitByHold = false; // the frame-rate limit is kept by holding refreshes
    bool refreshFollows = false;
    double costMs = 0.0; // a picture's thread time
    double lagMs = 0.0;  // a picture's GPU time
    double lateMs = 0.0; // the game's late time at its ticks
    bool timed = false;  // low latency on, or presents timed by the display
    bool mainThreadPresents = false;
    uint64_t stepsPerSecond = 60;
};

} // namespace qv
