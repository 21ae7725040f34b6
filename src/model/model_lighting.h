#pragma once

// How models are lit: the built-in studio a modern frame uses when it has no lighting
// environment of its own, and the console light a placed model records from the geometry
// engine's light setups under its transform, to match the console's own shading.

#include "cpu/gte_light_setup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A softbox of a studio; angles in degrees.
struct StudioLight {
    std::string name;
    float azimuth = 0.0f;
    float elevation = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float roll = 0.0f;
    float intensity = 0.0f;
    float colour[3] = {1, 1, 1};
    uint8_t castsShadow = 0;
};

// A studio: walls running from the horizon's colour to the zenith's, a floor and softboxes
// (at most 16 reach the shaders).
struct LightingEnvironment {
    // Adds a white softbox with no roll.
    void add(const std::string& name, float azimuth, float elevation, float width, float height, float intensity,
             bool castsShadow);

    std::string name;
    std::vector<StudioLight> lights;
    float horizonColour[3] = {};
    float zenithColour[3] = {};
    float floorAlbedo[3] = {};
    float floorRoughness = 0.0f;
    uint8_t switches[2] = {};
    int32_t spare = 0;
};

// The built-in studio, "neutral".
LightingEnvironment defaultEnvironment();

// A light setup the scene capture recorded, with the transform its commands ran under.
struct RecordedLight {
    uint32_t transform = 0;
    LightingBlock setup;
};

// The names of the set bits among a difference mask's low four, joined with ", ".
std::string lightingNames(uint8_t mask);

} // namespace qv
