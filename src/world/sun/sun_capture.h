#pragma once

// The primitives the title drew for its sun in one frame, as the scene resolve collects
// them, and the sun light made from them.

#include "world/stage/sun_light.h"

#include <cstdint>
#include <map>
#include <vector>

namespace qv {

struct SunProfile;

struct SunCapture {
    // How many sun primitives were centred at each screen place (x in the low 16 bits, y in
    // the high 16 bits).
    std::map<uint32_t, uint32_t> centres;
    float box[4] = {}; // least x, least y, greatest x, greatest y
    float light = 0.0f;
    float brightest = 0.0f;  // the brightest texel value, 0 to 255
    float coreRadius = 0.0f; // 0: none measured
    float colour[3] = {1.0f, 1.0f, 1.0f};
    const SunProfile* coreProfile = nullptr;
    float coreModulate = 0.0f;
    const SunProfile* coronaProfile = nullptr;
    float coronaModulate = 0.0f;
    float haloRadius = 0.0f; // 0: none measured
    float spread = 0.0f;
    float secondLight = 0.0f;
    uint32_t tag = 0;
    uint8_t blend = 0;
    bool blendGiven = false;
    float lensH = 0.0f;
    float projectionCentre[2] = {};
    int32_t lensOffset[2] = {}; // 1/65536 of a pixel
    int16_t displayOrigin[2] = {};
    bool lensKnown = false;
    uint32_t primitives = 0;

    static uint32_t packPlace(uint16_t x, uint16_t y) { return uint32_t(x) | uint32_t(y) << 16; }

    // The sun light of a frame of the given size.
    SunLight toSunLight(uint32_t width, uint32_t height) const;
};

// The kept frame most of the marked records were captured in (the sun's, or the first
// chosen records of a frame's links), from their words (below 0xC0000000; the class is the
// top two bits plus 1): 3 when class 3 has more than both others, else 2 when class 2 has
// more than class 1, else 1 when class 1 has any, else 4.
int dominantWordClass(const std::vector<uint32_t>& markedWords);

} // namespace qv
