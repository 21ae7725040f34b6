#pragma once
// Whether this frame's world is drawn into a set of its own and carried into the
// picture, and how: the render scale, sample count, texture mip biases and the Halton
// jitter. Settled once a frame from the frame's ask, before the world is drawn.

#include <cstdint>
#include <string>

namespace qv {

struct UpscaleAsk {
    int32_t mode = 0; // renderer.upscaler: 0 off, 1 plain, 2 DLSS
    float renderScale = 1.0f;
    bool linearWorld = false;      // the frame draws the linear world
    bool modernWorld = false;      // the frame draws the modern world over the stage's ground
    bool linearLightAsked = false; // debug.light is "linear"
    bool probeReady = false;       // the device's eight-bit output rounds as the carry needs
    std::string probeText;
    bool pictureFlag = false; // only chooses the counter
    bool ownPicture = false;  // the frame's world has a picture of its own to carry into
    bool worldSetMade = false;
    std::string worldSetRefusal;
    bool jitter = false;
    uint32_t minimumPhases = 0;
    bool evaluating = false; // DLSS evaluates this frame
    uint32_t msaa = 1;
    float mipBias = 0.0f; // debug.upscaler_mip_bias, -4..4
};

struct UpscalePlan {
    // True when the world is carried this frame.
    bool plan(const UpscaleAsk& ask);

    bool active = false;
    bool linearWorld = false; // the world is drawn in linear light by the carry
    bool linearWorldAsked = false;
    bool pictureFlag = false;
    float renderScale = 1.0f;
    uint32_t samples = 1;
    float mipBias = 0.0f;
    float mipBiasHigher = 0.0f;
    float jitterX = 0.0f;
    float jitterY = 0.0f;
    bool jitterOn = false;
    uint32_t phases = 16;
    uint64_t frameCounter = 0; // the jitter's running index, kept for the renderer's life
    int32_t effectiveMode = 0;
    std::string reason = "renderer.upscaler is off"; // why the world is not carried
    std::string linearLightText;
    uint64_t carried[2] = {}; // by the picture flag
    uint64_t carriedWithoutLinearWorld = 0;
    uint64_t carriedLinearWorld = 0;
    uint64_t noTargets = 0;
};

// The radical inverse of i in the base: its digits mirrored behind the point.
double radicalInverse(uint32_t i, uint32_t base);

} // namespace qv
