#pragma once

// The title's own sun routine run on a camera: the recorded constants of one course
// projected through a private geometry unit, primitive by primitive, as the game would
// draw them. Each vertex keeps the unit's inputs it came from, so a renderer can project
// it again at its own resolution.

#include "core/sun_camera.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct SunRecord;

// What the law found on its way, for those who ask.
struct SunLawStatus {
    int32_t sx = 0;
    int32_t sy = 0;
    int32_t s = 0; // |sx| + |sy|
    int32_t k = 0;
    int32_t chainComputed = 0;
    int32_t chainUsed = 0;
    bool inside = false;
};

// The geometry unit's inputs behind one screen vertex.
struct SunSource {
    uint8_t present = 0;
    int16_t vector[3] = {};
    int16_t sz = 0;
    int16_t rt[9] = {};
    int32_t tr[3] = {};
    int32_t ofx = 0;
    int32_t ofy = 0;
    int16_t h = 0;
};
static_assert(sizeof(SunSource) == 52, "a projection source is 52 bytes");
static_assert(offsetof(SunSource, tr) == 28 && offsetof(SunSource, h) == 48, "the source's layout");

// One sprite of the sun's law, 256 bytes laid out for the frame builder: a textured quad, a
// shaded quad or a flat rectangle (its corner in the first point and its size in the second).
struct SunPrim {
    // The scene parts a sprite of the sun belongs to (core/scene_parts.h).
    static constexpr uint8_t sunBody = 1;
    static constexpr uint8_t lensFlare = 2;
    static constexpr uint8_t sunGlare = 3;

    uint8_t part = 0;
    uint8_t rect = 0;
    int16_t x[4] = {};
    int16_t y[4] = {};
    uint8_t u[4] = {};
    uint8_t v[4] = {};
    uint16_t palette = 0;
    uint16_t page = 0;
    uint8_t colour[3] = {128, 128, 128};
    uint8_t shaded = 0;
    uint8_t vertexColour[4][3] = {};
    SunSource source[4];
};
static_assert(sizeof(SunPrim) == 256, "a sun law sprite is 256 bytes");
static_assert(offsetof(SunPrim, palette) == 26 && offsetof(SunPrim, vertexColour) == 34 &&
                  offsetof(SunPrim, source) == 48,
              "the sprite's layout");

struct SunLawDraw {
    std::vector<SunPrim> prims;
    std::string text; // written by the sun-law check; the law leaves it alone
    std::string reason;
    float skyGlow = -1.0f;
};

// Runs the record's law on the camera into draw (cleared first, its sky glow 0); fills
// status when given. False with the reason in draw when the record cannot be run or the
// sun falls outside a required window.
[[nodiscard]] bool projectRecordedSun(const SunRecord& record, const SunCamera& camera, SunLawDraw& draw,
                                      SunLawStatus* status);

// The title's rotation of three angles (4096 = a turn): about x, then y, then z.
void sunRotation(int32_t x, int32_t y, int32_t z, int16_t matrix[3][3]);

} // namespace qv
