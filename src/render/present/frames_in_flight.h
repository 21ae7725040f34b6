#pragma once

// The Direct3D 11 backend's gate on the frames queued to the GPU: two at the most, counted
// with an event query a frame, unless the driver's own queue is left to do it.

#include <cstdint>

namespace qv {

struct FramesInFlight {
    uint64_t marked = 0;     // frames marked
    uint64_t waited = 0;     // pictures that waited for a frame
    double waitedMs = 0.0;   // in all
    uint64_t notYet = 0;     // answers of not yet
    uint64_t unanswered = 0; // markers that did not answer
    bool started = false;
    bool eventQuery = false;  // the device gave the gate an event query
    bool driverAsked = false; // debug.d3d11_in_flight asks for the driver's own queue
};

} // namespace qv
