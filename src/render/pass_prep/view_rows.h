#pragma once

// The eight constant rows the scene-depth pass reads: the camera, the projection in target
// pixels, the depth rectangle and the view that maps console pixels to the plane.

#include <array>
#include <cstdint>

namespace qv {

using ViewRows = std::array<std::array<float, 4>, 8>; // 128 bytes

// The console-to-target view: the plane map's sourceLeft, sourceTop, scaleX and scaleY.
struct ViewMapping {
    float originX = 0.0f;
    float originY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

struct ViewRowsInput {
    float rotation[9] = {}; // row by row
    float translation[3] = {};
    float projectionDistance = 0.0f;
    float depth = 0.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    ViewMapping view;
    int32_t internalScale = 1;
    int32_t depthRect[4] = {}; // x0, y0, x1, y1 in console pixels
    int32_t sampleCount = 1;
    bool flag = false;
};

ViewRows makeViewRows(const ViewRowsInput& input);

} // namespace qv
