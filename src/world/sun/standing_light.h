#pragma once

// The sun's standing light: the light direction measured from the drawn sun body, how much
// it drifts, how well the sun's place on screen is predicted, and the frames the game drew
// no sun body or drew it through a lens no camera describes. Beside it, the frame's sun body
// as the cameras report reads it.

#include <cstdint>

namespace qv {

struct StandingLight {
    bool seen = false; // a sun has been seen since the start
    float direction[3] = {};
    uint32_t measured = 0;
    uint32_t since = 0;  // frames since the last measurement
    float drift = -1.0f; // degrees this frame; negative when not measured this frame
    float worstDrift = 0.0f;
    uint32_t worstDriftFrame = 0;
    float error = -1.0f; // pixels between the predicted and the drawn sun; negative when none
    float worstError = 0.0f;
    uint32_t worstErrorFrame = 0;
    uint32_t predictions = 0;
    uint32_t carried = 0; // frames the current prediction was carried
    uint32_t longestCarry = 0;
    uint32_t noBody = 0;     // frames the game drew no sun body
    uint32_t ghostChain = 0; // of those, frames with a ghost chain
    uint32_t unknownLens = 0;
    uint32_t behind = 0; // frames the light was behind the camera
};

// The frame's sun body as drawn: the lens it was drawn through and where.
struct SunBodyLens {
    bool drawn = false;
    bool lensKnown = false;
    float lensH = 0.0f;
    float screen[2] = {};
    float offset[2] = {}; // the GTE offset, in pixels
};

} // namespace qv
