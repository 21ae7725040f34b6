#pragma once
// A fitted sprite profile for the tests: 48 rings fading out, orange, with `outlines`
// outlines whose radius grows with their number and their direction.
#include "render/pictures/sprite_profile.h"

namespace qv::test {

inline SpriteProfile glow(uint8_t outlines)
{
    SpriteProfile profile;
    for (int i = 0; i < kProfileRings; ++i)
        profile.rings[size_t(i)] = {1.0f, 0.5f, 0.25f, 1.0f - float(i) / kProfileRings};
    profile.outlineCount = outlines;
    profile.outlineKind = OutlineSpan::middle;
    for (int k = 0; k < outlines; ++k) {
        profile.outlineRadii[size_t(k)] = float(k + 1);
        for (int d = 0; d < kOutlineDirections; ++d)
            profile.outlineShapes[size_t(k)][size_t(d)] = float(k + 1) + float(d) / 64.0f;
    }
    return profile;
}

} // namespace qv::test
