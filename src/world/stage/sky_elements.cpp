#include "world/stage/sky_elements.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr int kRings = 256;
constexpr float kTurn = 6.28318531f;

float smoothstep(float x)
{
    if (x <= 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    return x * x * (3.0f - 2.0f * x);
}

} // namespace

bool sortSkyLayers(std::array<std::vector<float>, kSkyLayerSlots>& samples, const std::vector<StarRecord>& stars,
                   const SkyGlow& glow, float totalScale, float layerShare, SkyElements& out)
{
    for (size_t i = 0; i < kSkyLayerSlots; ++i) {
        std::vector<float>& list = samples[i];
        if (list.empty())
            continue;
        const auto middle = list.begin() + std::ptrdiff_t(list.size() / 2);
        std::nth_element(list.begin(), middle, list.end());
        out.slots[i].median = *middle;
    }

    const float r = glow.radius;
    double total = 0.0;
    for (int i = 0; i < kRings; ++i) {
        const float f = (float(i) + 0.5f) * r / float(kRings);
        const float spot = std::exp(-(f / std::max(glow.falloff, 0.001f)) * (f / std::max(glow.falloff, 0.001f)));
        const float ring = 1.0f - smoothstep((f - glow.inner) / std::max(glow.outer - glow.inner, 0.001f));
        const float weight = (spot * glow.weight + ring) / (glow.weight + 1.0f);
        const float fade = f <= 0.75f * r ? 0.0f : smoothstep((f - 0.75f * r) / (0.25f * r));
        total += double(weight * (1.0f - fade) * kTurn * f * r / float(kRings));
    }

    bool layers = false;
    for (SkyElements::Slot& slot : out.slots) {
        const float span = slot.to - slot.from;
        layers = layers || slot.kind != 0;
        slot.share = slot.kind == 0 || layerShare <= 0.0f || span <= 0.001f
                         ? 0.0f
                         : std::max(0.0f, std::min(span - slot.median, std::min(layerShare, 1.0f) * span));
    }
    out.stars = stars;
    if (stars.empty() && !layers)
        return false;
    out.radialTotal = float(total) * totalScale;
    out.starCount = uint32_t(stars.size());
    return true;
}

} // namespace qv
