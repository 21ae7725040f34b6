#pragma once
#include <cstdint>
#include <vector>

namespace qv {

struct SunProfile;

// One model as a frame draws it, built anew every frame, with the pose it was drawn at in
// the frame drawn before when that could be carried over.
struct ResolvedModel {
    uint64_t identity = 0; // 0: none
    double position[3] = {};
    float orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float scale = 1.0f;
    std::vector<float> weights;
    double jumpLimit = 0.0; // 0 or less: no limit
    // The sprite-store entries of the frame sun's core and corona that light the model;
    // null when the frame has none.
    const SunProfile* sunCore = nullptr;
    const SunProfile* sunCorona = nullptr;

    bool hasPrevious = false;
    double previousPosition[3] = {};
    // The previous orientation row by row, then the previous scale.
    float previousPose[10] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1};
    std::vector<float> previousWeights;
};

} // namespace qv
