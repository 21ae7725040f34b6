#pragma once
// The sun's world direction held from frame to frame while the title draws its sun body,
// with how far it moved between frames and the frames that gave no direction.

#include "world/stage/sun_light.h"

#include <cstdint>

namespace qv {

struct HeldSun {
    bool held = false;
    float direction[3] = {0.0f, 0.0f, 1.0f};
    SunLight body; // the body the direction was held with
    uint32_t framesSinceHeld = 0;
    uint64_t holdCount = 0;
    float lastChange = -1.0f; // degrees; -1 when none this frame
    float largestChange = 0.0f;
    uint64_t largestChangeFrame = 0;
    uint64_t frameCount = 0;
    uint64_t framesWithoutBody = 0;
    uint64_t framesWithoutBodyFlagged = 0; // of those, the frames whose capture saw the body's parts
    uint64_t framesWithoutTransform = 0;

    // Holds a direction given whole (a stage frame's own sun).
    void take(const float world[3], const SunLight& withBody);
};

// Once a frame after the sun body was fitted: the body's direction in the camera's frame,
// turned into the world through the transpose of the frame's camera transform (rows, world
// to view; null when the frame has none for the body's lens), becomes the held direction.
void holdSunDirection(HeldSun& held, SunLight& body, bool bodyFlagged, const float* transform);

} // namespace qv
