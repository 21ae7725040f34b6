#pragma once

// What one second of the modern pacing comes to, for the limits of the world's pictures: how
// the presents are timed, the display's rate, the frame rate limit, and what a picture cost.

#include <cstdint>

namespace qv {

// How the presents are timed: by the display, by VSync under variable refresh, or neither.
enum class PresentTiming : uint8_t { neither, vsyncWithVrr, byDisplay };

struct PacingSummary {
    PresentTiming mode = PresentTiming::neither;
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
