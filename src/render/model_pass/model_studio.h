#pragma once

// The studio the models are lit in when the stage's sky does not light them: rectangular
// lights (boxes) around the model, walls and a floor; and the shaders' "ModelStudio" block
// made from it.

#include "render/model_pass/model_frame.h"

#include <array>
#include <string>
#include <vector>

namespace qv {

struct ModelStudio {
    static constexpr int blockBoxes = 16;

    struct Box {
        std::string name;
        // Degrees; world y points down, so a positive pitch lies above the model.
        float yaw = 0.0f;
        float pitch = 45.0f;
        float width = 30.0f;
        float height = 20.0f;
        float roll = 0.0f;
        float intensity = 1.0f;
        std::array<float, 3> colour{1.0f, 1.0f, 1.0f};
        bool key = false;

        // Unit direction from the lit point toward the box.
        std::array<double, 3> direction() const;
        // tan(width / 2) and tan(height / 2), each angle taken as at most 170 degrees.
        double halfWidthTan() const;
        double halfHeightTan() const;
        // The solid angle the box covers seen from the lit point.
        double solidAngle() const;
    };

    void addBox(const std::string& boxName, float yaw, float pitch, float width, float height, float intensity,
                bool key);
    // The first key box among the first blockBoxes, or null.
    const Box* keyBox() const;
    // The box's direction and its half-angle tangents, for the frame's key light.
    static void keyDirection(const Box& box, std::array<double, 3>& direction, double& tw, double& th);

    std::string name;
    std::vector<Box> boxes;
    std::array<float, 3> wallSide{};
    std::array<float, 3> wallDepth{};
    std::array<float, 3> floor{};
    float floorValue = 0.0f;
    bool firstFlag = false;
    bool secondFlag = false;
};

// The "neutral" studio, made once per process.
const ModelStudio& defaultStudio();

struct ModelStudioBlock {
    Float4 msHead{};
    Float4 msWallH{};
    Float4 msWallZ{};
    Float4 msFloorL{};
    std::array<Float4, 4 * ModelStudio::blockBoxes> msBox{};
};

static_assert(sizeof(ModelStudioBlock) == 68 * 16, "the ModelStudio block is 68 registers of four floats");

// A box's axes from its yaw, pitch and roll: forward (toward the box), right and up, and the
// tangents of its two half spreads.
void studioBoxAxes(const ModelStudio::Box& box, std::array<double, 3>& forward, std::array<double, 3>& right,
                   std::array<double, 3>& up, double& tangentX, double& tangentY);

void studioConstants(const ModelStudio& studio, ModelStudioBlock& block);

} // namespace qv
