#pragma once
#include <cstdint>

namespace qv {

// One fitted sprite of the sun (its core, its corona, or a sprite its record draws), as the
// sprite fitter makes it and a stage file records it: the mean colour and cover at 48 radii,
// the fit, its quality and counts, its outline and where the sprite came from.
struct SunProfile {
    static constexpr int pointCount = 48;
    static constexpr int levelCount = 15;
    static constexpr int levelSamples = 64;

    struct Point {
        float r = 0.0f, g = 0.0f, b = 0.0f;
        float a = 0.0f;   // how many texels at this radius were drawn at all
        float occ = 0.0f; // how much of the circle is still on the sprite
    };
    struct Level {
        float value = 0.0f;
        float samples[levelSamples] = {};
    };

    Point points[pointCount];
    float fit[3] = {};
    float quality[2] = {};
    uint32_t qualityCounts[2] = {};
    uint32_t texels = 0, lit = 0, opaque = 0;
    bool ok = false;
    uint8_t whyNot = 6;        // 0 to 7
    uint8_t outlineSpan = 0;   // 0 to 4
    uint8_t outlineLevels = 0; // 0 to 15
    float outlineRoundness = 0.0f;
    // The fit cut the profile at the circle the sprite's quad holds; a stage file does not
    // record it.
    bool cutAtCircle = false;
    Level levels[levelCount];
    // The named point of the sprite its centre lies at (null: none named), and its place
    // across and down the sprite.
    const char* centre = nullptr;
    float centreAt[2] = {};
    // Page, palette, u v and size, two numbers each.
    uint16_t where[8] = {};

    // The fingerprint of what the profile shows; equal profiles are stored once.
    uint64_t hash() const;
};

} // namespace qv
