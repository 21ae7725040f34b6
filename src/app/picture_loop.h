#pragma once

// The pictures' loop, which poses and presents the world's pictures on the pictures' thread
// while the renderer is lent to it. Its adaptive state is kept by the display pacer between
// lends and handed to the loop in each lend's plan.

#include "app/smoothed.h"

#include <cstdint>

namespace qv {

class PictureLoop {
public:
    struct State {
        double posedTime = -1.0;   // world time of the last picture posed (vblanks); -1 when none
        double shownTime = -1.0;   // the highest world time presented
        double nextCappedMs = 0.0; // when the frame-rate limit next lets a picture begin
        bool waitsForShown = false;
        bool mayWaitForShown = false; // `debug.composed_window` is "on"
        bool cheapEnough = false;
        int32_t cheapRun = 0;
        int32_t extraHold = 0; // refreshes added to the hold after pictures stood longer than asked
        int32_t slowRun = 0;
        bool gaveUp = false; // waiting for the screen was given up
        double overSinceMs = 0.0;
        double retryAfterMs = 0.0;
        Smoothed cost; // a picture's thread time, ms
        Smoothed lag;  // a picture's GPU time, ms
        int32_t warmup = 0; // presents still to pass before the smoothed values count
    };
};

} // namespace qv
