#pragma once

// The title's glare over water: the sun mirrored below the camera, a hub of light at its
// place on the screen and a shimmering ring around it, drawn as a fan of shaded quads.

#include <cstdint>

namespace qv {

struct SunCamera;
struct SunLawDraw;
struct SunRecord;

struct GlareStatus {
    int32_t mirroredHeight = 0; // after the clamps
    bool halved = false;
    int32_t sx = 0;
    int32_t sy = 0;
    int32_t axis = 0;
    int32_t narrowAxis = 0;
    int32_t cue = 0;
    uint8_t hub[3] = {};
    int32_t counter = 0;
};

// Appends the glare's quads to draw and fills status when given; false with the reason in
// draw, its primitives as they were.
[[nodiscard]] bool buildSunGlare(const SunRecord& record, const SunCamera& camera, SunLawDraw& draw,
                                 GlareStatus* status);

} // namespace qv
