#include "render/model_pass/model_lit_calls.h"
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
