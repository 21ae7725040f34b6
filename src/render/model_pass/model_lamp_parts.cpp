#include "render/model_pass/model_lamp_parts.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_pass_lighting.h"

#include <algorithm>

namespace qv {

namespace {

const ModelMaterialView* materialOf(const ModelAssetView& asset, const ModelPrimitiveView& primitive)
{
    if (primitive.material < 0 || size_t(primitive.material) >= asset.materials.size())
        return nullptr;
    return &asset.materials[size_t(primitive.material)];
}

} // namespace

std::array<double, 3> lightAnchorPosition(const PlacedModelView& model, const ModelPrimitiveView& primitive,
                                          const std::array<double, 3>& camera)
{
    std::array<double, 3> out{};
    for (int axis = 0; axis < 3; ++axis) {
        double world = model.position[axis];
        for (int column = 0; column < 3; ++column)
            world += double(model.basis[column * 3 + axis]) * double(model.scale) * double(primitive.anchor[column]);
        out[axis] = world - camera[axis];
    }
    return out;
}

void collectLampParts(std::span<const PlacedModelView> models, size_t count, std::span<const uint8_t> drawFlags,
                      const std::array<double, 3>& camera, std::vector<LampPart>& out, bool includeHidden)
{
    out.clear();
    struct Lamp {
        double distance;
        uint32_t model, item;
        bool beam;
    };
    std::vector<Lamp> lamps;
    const size_t shown = std::min({count, models.size(), drawFlags.size()});
    for (size_t m = 0; m < shown; ++m) {
        const PlacedModelView& model = models[m];
        if (!(drawFlags[m] & lampModelDrawn) || ((drawFlags[m] & lampModelHidden) && !includeHidden) || !model.asset)
            continue;
        const ModelAssetView& asset = *model.asset;
        for (size_t i = 0; i < asset.primitives.size(); ++i) {
            const ModelPrimitiveView& primitive = asset.primitives[i];
            const ModelMaterialView* material = materialOf(asset, primitive);
            const bool levelShown = primitive.level == -1 || primitive.level == model.level ||
                                    primitive.level == model.fadeLevel;
            if (!material || !material->lamp || !levelShown || !primitive.hasAnchor)
                continue;
            const std::array<double, 3> at = lightAnchorPosition(model, primitive, camera);
            lamps.push_back({at[0] * at[0] + at[1] * at[1] + at[2] * at[2], uint32_t(m), uint32_t(i), material->beam});
        }
    }
    std::stable_sort(lamps.begin(), lamps.end(), [](const Lamp& a, const Lamp& b) { return a.distance > b.distance; });
    for (const Lamp& lamp : lamps) {
        if (lamp.beam)
            out.push_back({lamp.model, lamp.item, true});
        out.push_back({lamp.model, lamp.item, false});
    }
}

LitCallCounts litCallCounts(std::span<const PlacedModelView> models, size_t limit, const LightingChoice& choice,
                            const ModelLighting& settings)
{
    LitCallCounts counts;
    counts.debugView = settings.viewMode != 0;
    if (counts.debugView)
        return counts;
    const bool consoleSkips = !choice.atmosphere || settings.consoleLightSkipsWithAtmosphere;
    for (size_t m = 0; m < std::min(limit, models.size()); ++m) {
        const PlacedModelView& model = models[m];
        if (!model.asset || model.unlit)
            continue;
        const ModelAssetView& asset = *model.asset;
        for (const ModelPrimitiveView& primitive : asset.primitives) {
            const ModelMaterialView* material = materialOf(asset, primitive);
            const uint8_t litClass = material && material->litClass ? 1 : 0;
            if (material && (material->skipLit || (model.console && consoleSkips && material->skipConsoleLit)))
                continue;
            if (litClass == 1 && model.pinned)
                continue;
            if (counts.calls[litClass]++ == 0)
                counts.firstModel[litClass] = model.name.empty() ? asset.name : model.name;
        }
    }
    return counts;
}

} // namespace qv
