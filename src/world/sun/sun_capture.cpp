#include "world/sun/sun_capture.h"

#include <algorithm>
#include <cmath>

namespace qv {

SunLight SunCapture::toSunLight(uint32_t width, uint32_t height) const
{
    const float d = float(std::max<uint32_t>(width, 1)) * float(std::max<uint32_t>(height, 1)) * 255.0f;
    SunLight sun;
    sun.spread = std::min(spread, 2.0f);
    sun.tag = tag;
    sun.power2 = secondLight / d;
    if (primitives == 0)
        return sun;
    sun.primitives = primitives;
    sun.blend = blend;
    sun.blendGiven = blendGiven;
    sun.drawn = true;

    // The place most primitives were centred at, when more than one was; else the middle
    // of their box.
    uint32_t most = 0;
    uint32_t place = 0;
    for (const auto& [at, count] : centres) {
        if (count > most) {
            most = count;
            place = at;
        }
    }
    if (most > 1) {
        sun.centre[0] = float(int16_t(place & 0xFFFF));
        sun.centre[1] = float(int16_t(place >> 16));
    } else {
        sun.centre[0] = (box[0] + box[2]) * 0.5f;
        sun.centre[1] = (box[1] + box[3]) * 0.5f;
    }
    sun.displayCentre[0] = sun.centre[0] - float(displayOrigin[0]);
    sun.displayCentre[1] = sun.centre[1] - float(displayOrigin[1]);

    const float half = std::max(box[2] - box[0], box[3] - box[1]) * 0.5f;
    const float halo = haloRadius > 0.5f ? haloRadius : half;
    sun.size[0] = coreRadius > 0.0f ? coreRadius : std::max(halo * 0.25f, 1.0f);
    sun.size[1] = halo;
    sun.size[2] = half;

    sun.coreProfile = coreProfile;
    sun.coreModulate = coreModulate;
    sun.coronaProfile = coronaProfile;
    sun.coronaModulate = coronaModulate;
    for (int c = 0; c < 3; ++c)
        sun.colour[c] = sun.spriteColour[c] = colour[c];
    sun.opacity = std::min(brightest / 255.0f, 1.0f);
    sun.power = light / d;

    if (lensKnown) {
        sun.lensKnown = true;
        sun.lensOffset[0] = float(lensOffset[0]) / 65536.0f;
        sun.lensOffset[1] = float(lensOffset[1]) / 65536.0f;
        sun.h = lensH;
        sun.projectionCentre[0] = projectionCentre[0];
        sun.projectionCentre[1] = projectionCentre[1];
        if (lensH <= 0.0f)
            return sun; // a lens without a projection gives no angles
        for (int i = 0; i < 3; ++i)
            sun.angle[i] = sun.size[i] / lensH;
        const float gx = (sun.centre[0] - projectionCentre[0]) / lensH;
        const float gy = (sun.centre[1] - projectionCentre[1]) / lensH;
        const float n = std::max(1e-6f, std::sqrt(gx * gx + gy * gy + 1.0f));
        sun.view[0] = gx / n;
        sun.view[1] = gy / n;
        sun.view[2] = 1.0f / n;
    }
    return sun;
}

int dominantWordClass(const std::vector<uint32_t>& markedWords)
{
    uint32_t counts[3] = {};
    for (uint32_t word : markedWords)
        if (word < 0xC0000000u)
            ++counts[word >> 30];
    if (counts[2] > counts[0] && counts[2] > counts[1])
        return 3;
    if (counts[1] > counts[0])
        return 2;
    return counts[0] > 0 ? 1 : 4;
}

} // namespace qv
