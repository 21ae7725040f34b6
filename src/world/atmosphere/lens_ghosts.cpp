#include "world/atmosphere/lens_ghosts.h"

#include "world/stage/sun_light.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr int kColumns = 96;
constexpr int kRows = 72;
// The three channels see each ghost at slightly different sizes: a colour fringe.
constexpr float kChannelScale[3] = {0.955f, 1.0f, 1.045f};

} // namespace

float lensFlareGhosts(float u, float v, float aspect, float scale)
{
    float centre[kLensGhosts.size()][2];
    float radius[kLensGhosts.size()];
    for (size_t g = 0; g < kLensGhosts.size(); ++g) {
        const float share = 1.0f - kLensGhosts[g].t;
        centre[g][0] = u + (0.5f - u) * share;
        centre[g][1] = v + (0.5f - v) * share;
        radius[g] = std::max(kLensGhosts[g].r * scale, 0.0001f);
    }
    double total = 0.0;
    for (int i = 0; i < kRows; ++i) {
        const float y = (float(i) + 0.5f) / float(kRows);
        for (int j = 0; j < kColumns; ++j) {
            const float x = (float(j) + 0.5f) / float(kColumns);
            float sums[3] = {};
            for (size_t g = 0; g < kLensGhosts.size(); ++g) {
                const float dx = (x - centre[g][0]) * aspect;
                const float dy = y - centre[g][1];
                const float d = std::sqrt(dx * dx + dy * dy) / radius[g];
                for (int k = 0; k < 3; ++k) {
                    const float p = std::clamp(1.0f - std::fabs(d * kChannelScale[k] - kLensGhosts[g].ring), 0.0f,
                                               1.0f);
                    sums[k] += kLensGhosts[g].w * p * p * p;
                }
            }
            total += std::max({sums[0], sums[1], sums[2]});
        }
    }
    return float(total / double(kColumns * kRows));
}

float GhostLight::measure(const SunLight& sun, float width, float height, float flareScale)
{
    if (!sun.drawn || sun.power2 <= 1e-7f || width <= 0.0f || height <= 0.0f)
        return 0.0f;
    const float su = sun.centre[0] / width;
    const float sv = sun.centre[1] / height;
    if (!(su > -1.5f && su < 2.5f && sv > -1.5f && sv < 2.5f))
        return 0.0f;
    const float a = width / height;
    if (valid && su == u && sv == v && a == aspect && flareScale == scale)
        return value;
    valid = true;
    u = su;
    v = sv;
    aspect = a;
    scale = flareScale;
    value = lensFlareGhosts(su, sv, a, flareScale);
    ++computations;
    return value;
}

} // namespace qv
