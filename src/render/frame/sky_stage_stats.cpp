#include "render/frame/sky_stage_stats.h"

#include "base/format_text.h"
#include "core/scene_parts.h"
#include "render/frame/captured_vertices.h"
#include "world/stage/sky_elements.h"

namespace qv {

void SkyStageStats::take(const SkyElements& elements, const PartDepths& depths)
{
    points = elements.starCount;
    pointLight = elements.radialTotal;
    for (size_t id = 0; id < layers.size() && id < kSkyLayerSlots; ++id) {
        const SkyElements::Slot& slot = elements.slots[id];
        Layer& layer = layers[id];
        layer.primitives = uint32_t(depths.spans[id].size());
        layer.nearDepth = slot.from;
        layer.farDepth = slot.to;
        layer.primitiveDepth = slot.median;
        layer.fadedDepth = slot.share;
    }
}

std::string SkyStageStats::describe() const
{
    std::string text = points != 0 ? formatCut(512, "%u points at %.2fx the light one console pixel carried", points,
                                               double(pointLight))
                                   : std::string("no points this frame");
    for (uint32_t id = 1; id <= 21; ++id) {
        const Layer& layer = layers[id];
        if (layer.primitives == 0)
            continue;
        if (layer.fadedDepth > 0.0f)
            text += formatCut(512, "; %s %u over %.0f..%.0f, its outer %.0f faded in", partName(id), layer.primitives,
                              double(layer.nearDepth), double(layer.farDepth), double(layer.fadedDepth));
        else
            text += formatCut(512,
                              "; %s %u over %.0f..%.0f, no fade: the layer is %.0f deep and one of its own primitives "
                              "is %.0f, so it has no outer edge in the picture",
                              partName(id), layer.primitives, double(layer.nearDepth), double(layer.farDepth),
                              double(layer.farDepth - layer.nearDepth), double(layer.primitiveDepth));
    }
    return text;
}

} // namespace qv
