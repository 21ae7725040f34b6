#include "render/d3d11/layer_effects.h"

#include "render/options/renderer_options.h"

namespace qv {

namespace {

constexpr uint8_t kAdvancedSun = 3;

} // namespace

LayerEffects layerEffectsFor(const RendererOptions& options, bool marked, bool sunInView, float sunWeight)
{
    LayerEffects effects;
    if (options.sunMode != kAdvancedSun)
        return effects;
    effects.bloom = (options.bloom && marked) || (options.sunBloom > 0.0f && sunInView);
    effects.shafts = options.sunShafts > 0.0f && sunInView;
    effects.flare = options.sunFlare > 0.001f && sunInView && sunWeight > 0.0000001f;
    effects.any = effects.bloom || effects.shafts;
    return effects;
}

} // namespace qv
