#pragma once
// The chase view's easing followed between frames, kept by the module for each asker.

#include <cstdint>

namespace qv {

struct ChaseEasing {
    bool active = false;
    // Game units.
    double easedPitch = 0.0;
    double easedYaw = 0.0;
    int32_t lastPitch = 0;
    int32_t lastYaw = 0;
    bool restarted = false;
    int32_t lastRoll = 0;
    bool hasLastRoll = false;
};

// x about the circle of 4096 units, brought into -2048..2048.
double wrapAngle(double x);
// The game's integer easing step from a toward b the shorter way, divided by the divisor.
int32_t easingStep(int32_t from, int32_t to, int32_t divisor);

} // namespace qv
