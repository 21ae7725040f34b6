#pragma once

// One camera of a console frame, found for one projection: the rotation most of the
// pass's transforms share (or the title's own), the evidence for it, the title's pose as
// it came with the chosen transform, and a position when one is known.

#include <cstdint>
#include <vector>

namespace qv {

struct PassCamera {
    // The far geometry's middle, in the camera's own axes, and how many vertices made it.
    struct Estimate {
        bool made = false;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        uint32_t count = 0;
    };

    static constexpr const char* notAttempted = "not attempted";
    static constexpr const char* tooFew = "this pass has too few transforms to have a plurality";

    // The orthonormality error (largest departure of the columns' dot products from the
    // identity's) and the determinant of the rotation.
    void checkRotation();

    bool valid = false;
    float rotation[9] = {}; // row-major, world to view
    uint32_t votes = 0;
    uint32_t runnerUp = 0;
    uint32_t transforms = 0;
    uint32_t distinctRotations = 0;
    float orthonormalityError = 0.0f;
    float determinant = 0.0f;
    uint16_t lensH = 0;
    int32_t offsetX = 0; // 16.16
    int32_t offsetY = 0;
    uint32_t rotationPc = 0;
    uint32_t translationPc = 0;
    Estimate estimate;
    bool hasPosition = false;
    float position[3] = {};
    float titleRotation[9] = {};
    bool hasTitleRotation = false;
    float titlePosition[3] = {};
    bool hasTitlePosition = false;
    bool cameraMark = false;
    uint32_t vertexUses = 0;
    uint32_t passCount = 0;
    const char* reason = notAttempted;
};

// The first camera that is valid and has a position, or null.
const PassCamera* firstPositionedCamera(const std::vector<PassCamera>& cameras);
PassCamera* firstPositionedCamera(std::vector<PassCamera>& cameras);
// The first valid camera, or null.
const PassCamera* firstValidCamera(const std::vector<PassCamera>& cameras);

} // namespace qv
