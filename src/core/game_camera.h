#pragma once
// The game's own camera as the title module reads it from the game's memory, and the car's
// camera rebuilt from the car itself.

#include <array>
#include <string>

namespace qv {

struct WorldCameraAnswer {
    // The game's matrix row by row, each row scaled to length 1.
    float rotation[9] = {};
    bool hasRotation = false;
    float position[3] = {};
    bool hasPosition = false;
    bool fromGame = false;
};

// A car camera rebuilt with fractional angles, or the reason it was not.
struct CameraRebuild {
    std::array<float, 9> rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // World units.
    std::array<float, 3> eye = {};
    bool rebuilt = false;
    std::string reason;
    std::string rule;
    // The rebuilt angles less the game's, in game units.
    float pitchOffset = 0.0f;
    float yawOffset = 0.0f;
    float rollOffset = 0.0f;
};

} // namespace qv
