#pragma once

// Filling the model pass's frame constants from the frame's world state, the lighting
// settings, the frame's lighting choice and the pass's feature flags.

#include "render/model_pass/model_frame.h"
#include "render/model_pass/model_pass_lighting.h"
#include "render/model_pass/shadow_slice_fit.h"

#include <array>
#include <cstdint>

namespace qv {

// What the frame constants take of the frame's world state, its camera and its target.
struct ModelFrameState {
    const ModelLighting* lighting = nullptr;

    // The camera: its three rotation rows (the third looks forward), position in world
    // units, focal length in pixels, pixel aspect and projection centre in pixels.
    std::array<std::array<double, 3>, 3> cameraRows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::array<double, 3> cameraPosition{};
    double focalPixels = 1.0;
    double pixelAspect = 1.0;
    std::array<double, 2> projectionCentre{};
    // x0, y0, width, height in pixels.
    std::array<float, 4> viewport{};

    // Metres per world unit; 1 is used when it is not above 0.
    double worldScale = 1.0;

    // The stage's sun: direction toward it and its apparent radius.
    std::array<double, 3> sunDirection{0.0, -1.0, 0.0};
    float sunRadius = 0.0047f;
    float skyScale = 1.0f;
    // The environment's light as second-order spherical harmonics, nine coefficients a
    // colour in the usual order, when the frame carries it.
    bool hasEnvironment = false;
    std::array<std::array<float, 9>, 3> environment{};
    float groundValue = 0.0f;

    uint32_t sampleCount = 1;
    int32_t shadowTaps = 64;              // the self-shadow filter's taps a pixel
    uint32_t shadowSide = kShadowMapSide; // the self-shadow slices' side in texels
    std::array<float, 4> picture{};       // x, y, width, height
    bool displayLight = false;
    float displayLightValue = 0.0f;

    std::array<float, 2> texel{};
    std::array<float, 4> edge{};
    std::array<Float4, 2> consoleFog{};
    std::array<Float4, ModelFrame::waterRows> water{};
};

// Zeroes the block and fills every member the frame decides; the others are the backend's.
void modelFrameConstants(const ModelFrameState& state, const LightingChoice& choice, const ModelPassFeatures& features,
                         ModelFrame& block);

} // namespace qv
