#pragma once

// What one second of the modern pacing comes to, for the limits of the world's pictures: how
// the presents are timed, the display's rate, the frame rate limit, and what a picture cost.

#include <cstdint>

namespace qv {

struct PacingSummary {
    int32_t mode = 0; // 2 presents timed by the display; 1 VSync with variable refresh; 0 neither
    bool vsync = false;
    double refreshHz = 0.0;
    double maxFps = 0.0;
    int32_t hold = 1;         // refreshes each picture is held
    bool limitByHold = false; // the frame rate limit is kept by holding refreshes
    bool refreshFollows = false;
    double costMs = 0.0; // a picture's thread time
    double lagMs = 0.0;  // its GPU time
    double lateMs = 0.0; // the game's time a tick
    bool timed = false;  // the thread may begin a picture while the GPU draws the one before
    bool mainThreadPresents = false;
    uint64_t stepsPerSecond = 60;
};

} // namespace qv
