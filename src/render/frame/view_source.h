#pragma once

// The frame's camera as the scene-depth pass and the models take it: where it stands, how
// it projects, and in words where it came from.

#include <string>

namespace qv {

struct ViewSource {
    bool present = false;                            // a camera was found
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // row by row
    float translation[3] = {};                       // the position
    float projectionDistance = 0.0f;                 // the lens; above 0 when a model can be projected
    float centre[2] = {};                            // the projection centre, console pixels
    float depth = 0.0f;                              // positive, or 0
    float metresPerUnit = 1.0f;
    std::string label = "no camera: neither the ground nor a positioned camera with its own pass's projection";
};

} // namespace qv
