#pragma once

// How the GTE coloured a resolved model's corners this frame, and the tint the model takes
// from it: the colour it is shifted toward and by how much.

#include <cstdint>

namespace qv {

struct GteLightTally {
    uint32_t corners = 0;
    uint32_t air = 0;     // corners whose colour record is the air's (the frame's depth-cue ramp)
    uint32_t another = 0; // corners whose colour record is another ramp's
    // The first such corner's record: IR0 in 4.12 and the far colour in 12.4.
    int32_t ir0 = 0;
    int32_t farColour[3] = {};
};

struct GteTint {
    bool taken = false;
    float colour[3] = {};
    float amount = 0.0f;
};

} // namespace qv
