#pragma once

// A camera of the frame as one GTE projection saw it: its rotation, how many of the frame's
// transforms share it, its lens, and its world position when the camera is positioned.

#include <cstdint>
#include <vector>

namespace qv {

struct PassCamera;

struct ProjectionCamera {
    bool inUse = false;
    float rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // row by row
    uint32_t sharing = 0;                                     // transforms that share its rotation
    uint32_t transforms = 0;                                  // transforms in all
    uint16_t lensH = 0;
    int32_t offsetX = 0; // the GTE's screen offset, 16.16
    int32_t offsetY = 0;
    bool positioned = false;
    float position[3] = {};
    uint32_t vertices = 0; // drawn through it
};

// The frame's pass cameras as the cameras one per projection.
std::vector<ProjectionCamera> projectionCamerasOf(const std::vector<PassCamera>& passes);
// The first camera in use of that lens H whose offsets lie within half a pixel of the given
// ones (pixels); null when none.
const ProjectionCamera* cameraForLens(const std::vector<ProjectionCamera>& cameras, float lensH, float offsetX,
                                      float offsetY);

} // namespace qv
