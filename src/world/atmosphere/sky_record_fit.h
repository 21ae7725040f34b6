#pragma once

// The constants of the title's own sky redrawn by the engine: the sky record's layers drawn
// ahead of the camera, its ring, zenith and ground, seen through the frame's camera, as
// sixteen float4 for the sky shader.

#include "core/sky_record.h"
#include "world/atmosphere/atmo_constants.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct SkyCameraView {
    bool valid = false;
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // world to view, by rows
    float position[3] = {};                          // world units; y is the negated height
    float spare[2] = {0.0f, 1.0f};
    const char* text = "no camera with a rotation and a position this frame";
};

struct SkyRecordFit {
    static constexpr int maxLayers = 4;

    std::array<Float4, 16> constants{};
    std::string reason;
    std::string cameraName;
    float forward[2] = {0.0f, 1.0f}; // the last good horizontal forward direction (x, z)
    int32_t layersUsed = 0;
    int32_t layersLeft = 0;
    float cameraHeight = 0.0f;
    float heading = 0.0f; // degrees from the sun
    float pitch = 0.0f;   // degrees
    float glow = 0.0f;    // levels
    bool glowFromCaller = false;
    SkyCameraView view; // the camera the last fit was asked with
    bool layerGlows[maxLayers] = {};
    bool valid = false;
    int32_t builds = 0;
};

// Builds the constants from the frame's record (or none), the camera view, the sun's
// direction (or none) and a glow (negative: worked out from the record). False with the
// reason when no constants could be made; they are then left as they were.
bool fitSkyRecord(SkyRecordFit& fit, const SkyRecord* record, const SkyCameraView& view, const float* sun, float glow);

} // namespace qv
