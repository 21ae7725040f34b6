#include "world/sun/sun_radius.h"

#include "world/stage/sun_light.h"
#include "world/stage/sun_profile.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kMeanSunRadius = 0.00465f;

float brightest(const SunProfile::Point& p)
{
    return std::max({p.r, p.g, p.b});
}

} // namespace

float sunAngularRadius(const SunLight& stageSun, const SunProfile* coreSprite)
{
    float r = kMeanSunRadius;
    if (stageSun.angle[0] > 0.0f)
        r = stageSun.angle[0];
    else if (stageSun.h > 0.0f)
        r = stageSun.size[0] / stageSun.h;
    if (r <= 0.0f)
        r = kMeanSunRadius;

    const SunProfile* profile = coreSprite ? coreSprite : stageSun.coreProfile;
    if (!profile)
        return r;
    float peak = 0.0f;
    for (const SunProfile::Point& p : profile->points)
        peak = std::max(peak, brightest(p));
    if (peak <= 0.0f)
        return r;
    // Where the profile first falls through half its peak, found between samples, scales
    // the radius; a profile that never falls so far leaves it.
    const float half = peak / 2.0f;
    for (int i = 1; i < SunProfile::pointCount; ++i) {
        const float b = brightest(profile->points[i - 1]);
        const float c = brightest(profile->points[i]);
        if (c <= half && b > half)
            return r * std::sqrt(2.0f) * (float(i - 1) + (b - half) / std::max(b - c, 1e-6f)) /
                   float(SunProfile::pointCount - 1);
    }
    return r;
}

} // namespace qv
