#pragma once

// The frame builder's count of its depth resolves and what it knew of the camera, as the
// depth line of the reports prints them.

#include <cstdint>
#include <string>

namespace qv {

struct DepthRecord {
    uint64_t resolves = 0;
    uint64_t ownTarget = 0; // of them, resolved into a target of their own for a wide view
    float cameraConfidence = 0.0f;
    std::string camera; // the camera's description
};

} // namespace qv
