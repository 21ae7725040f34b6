#include "render/sun/sun_sprite_profile.h"

#include "render/pictures/sprite_profile.h"
#include "world/stage/sprite_centres.h"
#include "world/stage/sun_profile.h"

#include <algorithm>

namespace qv {

static_assert(SunProfile::pointCount == kProfileRings && SunProfile::levelCount == kProfileOutlines &&
              SunProfile::levelSamples == kOutlineDirections);

SunProfile sunProfileOf(const SpriteProfile& sprite)
{
    SunProfile profile;
    for (int k = 0; k < kProfileRings; ++k) {
        const ProfileRing& ring = sprite.rings[size_t(k)];
        profile.points[k] = {ring.r, ring.g, ring.b, ring.coverage, sprite.ringShares[size_t(k)]};
    }
    profile.fit[0] = sprite.centreX;
    profile.fit[1] = sprite.centreY;
    profile.fit[2] = sprite.radiusScale;
    profile.quality[0] = sprite.residual;
    profile.quality[1] = sprite.peak;
    profile.qualityCounts[0] = uint32_t(std::max(sprite.levels, 0));
    profile.qualityCounts[1] = uint32_t(std::max(sprite.colours, 0));
    profile.texels = sprite.texels;
    profile.lit = uint32_t(std::max(sprite.visible, 0));
    profile.opaque = uint32_t(std::max(sprite.visible - sprite.semiTransparent, 0));
    profile.ok = sprite.accepted;
    profile.whyNot = uint8_t(sprite.reason);
    profile.outlineSpan = uint8_t(sprite.outlineKind);
    profile.outlineLevels = sprite.outlineCount;
    profile.outlineRoundness = sprite.offRound;
    profile.cutAtCircle = sprite.cutAtCircle;
    for (int i = 0; i < std::min<int>(sprite.outlineCount, kProfileOutlines); ++i) {
        profile.levels[i].value = sprite.outlineRadii[size_t(i)];
        std::copy(sprite.outlineShapes[size_t(i)].begin(), sprite.outlineShapes[size_t(i)].end(),
                  profile.levels[i].samples);
    }
    if (const SpriteCentre* centre = spriteCentreNamed(sprite.centreName)) {
        profile.centre = centre->name;
        std::copy(centre->at, centre->at + 2, profile.centreAt);
    }
    std::copy(sprite.where.begin(), sprite.where.end(), profile.where);
    return profile;
}

SpriteProfile spriteProfileOf(const SunProfile& profile)
{
    SpriteProfile sprite;
    for (int k = 0; k < kProfileRings; ++k) {
        const SunProfile::Point& p = profile.points[k];
        sprite.rings[size_t(k)] = {p.r, p.g, p.b, p.a};
        sprite.ringShares[size_t(k)] = p.occ;
    }
    sprite.centreX = profile.fit[0];
    sprite.centreY = profile.fit[1];
    sprite.radiusScale = profile.fit[2];
    sprite.residual = profile.quality[0];
    sprite.peak = profile.quality[1];
    sprite.levels = int32_t(profile.qualityCounts[0]);
    sprite.colours = int32_t(profile.qualityCounts[1]);
    sprite.texels = profile.texels;
    sprite.visible = int32_t(profile.lit);
    sprite.semiTransparent = int32_t(profile.lit - std::min(profile.opaque, profile.lit));
    sprite.accepted = profile.ok;
    sprite.reason = SpriteProfileReason(profile.whyNot <= 7 ? profile.whyNot : 0);
    sprite.outlineKind = OutlineSpan(profile.outlineSpan <= 4 ? profile.outlineSpan : 0);
    sprite.outlineCount = std::min<uint8_t>(profile.outlineLevels, uint8_t(kProfileOutlines));
    sprite.offRound = profile.outlineRoundness;
    sprite.cutAtCircle = profile.cutAtCircle;
    for (int i = 0; i < sprite.outlineCount; ++i) {
        sprite.outlineRadii[size_t(i)] = profile.levels[i].value;
        std::copy(profile.levels[i].samples, profile.levels[i].samples + kOutlineDirections,
                  sprite.outlineShapes[size_t(i)].begin());
    }
    sprite.centreName = profile.centre ? profile.centre : "middle";
    std::copy(profile.where, profile.where + 8, sprite.where.begin());
    return sprite;
}

} // namespace qv
