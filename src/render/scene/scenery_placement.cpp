#include "render/scene/scenery_placement.h"

#include <algorithm>

namespace qv {

namespace {

int32_t lightChannel(int32_t channel)
{
    return channel >= 0 && channel <= 3 ? channel : 0;
}

// A light's level under the frame's levels: the unchannelled share at level 0, the rest at
// its channel's.
float channelLevel(const LightLevels& frame, int32_t channel, float weight)
{
    return (1.0f - weight) * frame.lightLevels[0] + weight * frame.lightLevels[lightChannel(channel)];
}

} // namespace

void placeScenery(const LightLevels& frame, const std::vector<SceneryItem>& items,
                  const std::vector<LampRecord>& sceneryLamps, uint32_t drawSlot, std::vector<LampRecord>& lamps,
                  std::vector<SceneryModel>& models)
{
    const bool plain = std::all_of(frame.lightLevels, frame.lightLevels + 4, [](float l) { return l == 1.0f; });
    if (items.empty())
        return;
    for (LampRecord lamp : sceneryLamps) {
        const float level = frame.lightLevels[lightChannel(lamp.channel)];
        const float m = channelLevel(frame, lamp.channel, lamp.weight);
        if (!plain)
            for (float& c : lamp.colour)
                c *= m;
        if (lamp.tableIndex >= 0 && frame.stageLampTables > 0) {
            // The lamp's table, its facing, and the channel's share of its level.
            const float share = m > 0.0f ? lamp.weight * level / m : 0.0f;
            lamp.code = float(lamp.tableIndex + 2 + (lamp.facing < 0 ? 4 : 0)) + std::min(0.999f, share);
        }
        lamps.push_back(lamp);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const SceneryItem& item = items[i];
        if (!item.hasAsset)
            continue;
        SceneryModel model;
        model.name = "scenery " + item.name;
        model.showKind = item.kind;
        if (item.kind == 2 && !item.partner.empty()) {
            const bool partnerDrawn = std::any_of(items.begin(), items.end(), [&](const SceneryItem& other) {
                return other.hasAsset && other.name == item.partner;
            });
            if (!partnerDrawn)
                model.showKind = 0;
        }
        model.pose = item.pose;
        model.colourScale = item.colourScale;
        model.consoleLook = item.consoleLook;
        model.drawSlot = drawSlot;
        model.item = i;
        for (size_t k = 0; !plain && k < item.materials.size(); ++k) {
            const ChannelMaterial& material = item.materials[k];
            if (!material.followsChannel)
                continue;
            if (model.materialTints.empty())
                model.materialTints.assign(item.materials.size(), {1.0f, 1.0f, 1.0f, 1.0f});
            const float x = channelLevel(frame, material.channel, material.weight);
            std::array<float, 4>& tint = model.materialTints[k];
            tint[0] = x;
            if (material.weight > 0.0f) {
                const float level = frame.lightLevels[lightChannel(material.channel)];
                tint[3] = (x > 0.0f ? material.weight * level / x : 0.0f) / material.weight;
            }
        }
        models.push_back(std::move(model));
    }
}

} // namespace qv
