#pragma once

// The records the model passes take each frame: the lighting look of the models (held by
// the stage record) and the frame setup a backend fills for each model pass. Values whose
// use belongs to the model passes are kept here in their order with their defaults.

#include "render/frame/frame_world.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ModelLight {
    float direction[3] = {};
    float colour[3] = {};
    float intensity = 0.0f;
};

struct ModelLook {
    uint32_t mode = 0;
    float strength = 1.0f;
    std::string studio = "neutral";
    std::vector<ModelLight> studioLights;
    std::array<float, 10> tones{0.3f, 0.3f, 0.31f, 0.45f, 0.46f, 0.47f, 0.35f, 0.35f, 0.36f, 0.35f};
    std::array<uint8_t, 2> firstSwitches{1, 1};
    std::array<uint8_t, 2> secondSwitches{1, 1};
    std::array<float, 3> shading{0.5f, 1.0f, 0.05f};
    std::array<uint8_t, 3> thirdSwitches{1, 1, 1};
    std::array<float, 8> reach{-1.0f, 24.0f, 0.6f, 1.0f, 0.25f, 0.1f, 512.0f, 512.0f};
    std::vector<ModelLight> lights;
    bool ownLights = false;
};

struct ModelFrameSetup {
    float vramSize[2] = {1024.0f, 512.0f};
    std::array<int32_t, 6> counts{1, 1, 16, 4, 256, 2};
    float share = 0.25f;
    std::array<int32_t, 2> levels{1, 3};
    uint32_t flags = 0x01000100; // the bytes 0, 1, 0, 1 from the low byte up
    std::array<int32_t, 2> sizes{4, 24};
    std::array<uint8_t, 2> firstSwitches{1, 1};
    int32_t unset = -1;
    std::array<uint8_t, 3> secondSwitches{1, 1, 1};
    std::array<float, 4> scales{1.0f, 1.0f, 1.0f, 1.0f};
    Irradiance irradiance;
    const void* pass = nullptr;
    ModelLook look;
};

} // namespace qv
