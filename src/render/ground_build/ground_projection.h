#pragma once
// The projection a frame states, as the ground reads it: the title's projection distance,
// its centre and drawing area, and where that area lies in video memory.

#include <cstdint>

namespace qv {

class TerrainStage;

struct GroundProjection {
    bool valid = false;
    float h = 0.0f; // screen pixels
    float scale = 1.0f;
    // The centre relative to the drawing area's corner.
    float centreX = 0.0f;
    float centreY = 0.0f;
    // The drawing area relative to its corner, inclusive: 0, 0, width - 1, height - 1.
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    // The drawing area's corner in video memory.
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// Takes the frame's first stated projection into the stage; a projection that is not valid,
// or any after the first in a frame, changes nothing.
void takeFrameCamera(TerrainStage& stage, const GroundProjection& projection);

} // namespace qv
