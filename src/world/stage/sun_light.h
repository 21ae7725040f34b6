#pragma once
#include <cstdint>

namespace qv {

struct SunProfile;

// The sun as a light: whether the frame drew it, where and how large it was on the screen
// and the angles it subtends, its direction in view and world, its colours, power and
// blend, and the lens it was measured through. A stage file carries drawn, size, angle,
// world, the colours, the modulations, power, opacity, primitives, blend and h; the rest
// is the frame's.
struct SunLight {
    bool drawn = false;
    bool lensKnown = false;
    float centre[2] = {}; // pixels
    // The core radius, the halo radius and half the body's larger extent, pixels.
    float size[3] = {};
    // The same over H: tangents of the half-angles they subtend.
    float angle[3] = {};
    float view[3] = {0.0f, 0.0f, 1.0f};
    float world[3] = {0.0f, 0.0f, 1.0f};
    bool worldGiven = false;
    float colour[3] = {1.0f, 1.0f, 1.0f};
    float spriteColour[3] = {1.0f, 1.0f, 1.0f};
    float opacity = 0.0f; // the brightest captured texel over 255, at most 1
    const SunProfile* coronaProfile = nullptr;
    float coronaModulate = 0.0f;
    const SunProfile* coreProfile = nullptr;
    float coreModulate = 0.0f;
    float power = 0.0f; // the captured light over (width x height x 255) of the frame
    uint32_t primitives = 0;
    float spread = 0.0f;
    float power2 = 0.0f;
    uint32_t tag = 0;
    // 0 opaque, 1 half, 2 add, 3 subtract, 4 add-quarter.
    uint8_t blend = 0;
    bool blendGiven = false;
    float h = 0.0f; // the projection H the body was measured at
    float projectionCentre[2] = {};
    float lensOffset[2] = {}; // the geometry unit's screen offsets of that lens, pixels
    float displayCentre[2] = {};

    // Places the body where the world direction lands through a camera (rotation rows,
    // world to view) with projection H and centre; false, and not drawn, when the direction
    // is not given or lies behind the camera.
    bool placeThrough(const float rotation[9], float projectionH, float centreX, float centreY);
};

// Where a world direction lands through a camera (rotation rows, world to view) with focal
// length and centre; the direction in the camera's frame, not normalised, when asked. False
// when it lies at most 0.001 in front of the camera.
[[nodiscard]] bool projectDirection(const float direction[3], const float rotation[9], float focal, float centreX,
                                    float centreY, float& x, float& y, float* cameraDirection);

} // namespace qv
