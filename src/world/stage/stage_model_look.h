#pragma once

// The lighting look of the models, held by the stage record and taken into each frame's
// model lighting: its studio and tones, and the occlusion the models are shaded with (asked
// with contact shadows, to a reach of half a metre) with the values that go with it.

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
    // The occlusion: asked, and contact shadows asked; its reach and the contact shadows'
    // (metres) and its weight in the shading.
    std::array<uint8_t, 2> occlusion{1, 1};
    float occlusionReach = 0.5f;
    float contactReach = 1.0f;
    float occlusionWeight = 0.05f;
    std::array<uint8_t, 3> thirdSwitches{1, 1, 1};
    std::array<float, 8> reach{-1.0f, 24.0f, 0.6f, 1.0f, 0.25f, 0.1f, 512.0f, 512.0f};
    std::vector<ModelLight> lights;
    bool ownLights = false;
};

} // namespace qv
