#include "render/pictures/sprite_profile_pack.h"

#include "render/pictures/sprite_profile.h"

namespace qv {

uint32_t packSpriteProfile(const SpriteProfile& profile, bool plain, std::vector<float>& rows)
{
    static_assert(kProfileRings == int(kProfileRowTexels) && kProfileOutlines <= int(kProfileRowTexels));
    const bool outlines = plain && profile.outlineCount > 0;
    const uint32_t count = outlines ? 1 + kOutlineDirections : 1;
    rows.assign(size_t(count) * kProfileRowTexels * 4, 0.0f);
    for (int i = 0; i < kProfileRings; ++i) {
        const ProfileRing& ring = profile.rings[size_t(i)];
        const float weight = plain ? 1.0f : ring.coverage;
        float* texel = &rows[size_t(i) * 4];
        texel[0] = ring.r * weight;
        texel[1] = ring.g * weight;
        texel[2] = ring.b * weight;
        texel[3] = ring.coverage;
    }
    if (!outlines)
        return count;
    const int shown = profile.outlineCount < kProfileOutlines ? profile.outlineCount : kProfileOutlines;
    for (int d = 0; d < kOutlineDirections; ++d) {
        for (int k = 0; k < shown; ++k) {
            float* texel = &rows[(size_t(1 + d) * kProfileRowTexels + size_t(k)) * 4];
            texel[0] = profile.outlineShapes[size_t(k)][size_t(d)];
            texel[1] = profile.outlineRadii[size_t(k)];
            texel[2] = float(profile.outlineKind);
            texel[3] = float(profile.outlineCount);
        }
    }
    return count;
}

} // namespace qv
