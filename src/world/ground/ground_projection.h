#pragma once
// The projection a frame states for the ground (one for the frame and one a replaced ground
// primitive of the title), and the camera the ground is seen through.

#include <cstdint>

namespace qv {

struct GroundProjection {
    bool valid = false;
    float h = 0; // the projection distance, screen pixels
    float scale = 1;
    float centreX = 0; // relative to the drawing area's corner
    float centreY = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the drawing area, inclusive, relative to its corner
    int32_t offsetX = 0, offsetY = 0;       // the drawing area's corner in video memory
};

// The frame's first positioned camera: rotation rows (world to view), position (world units,
// y downward) and its own pass's projection distance.
struct GroundCamera {
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float position[3] = {};
    int16_t h = 0;
};

} // namespace qv
