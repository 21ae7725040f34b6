#include "render/d3d12/model/d3d12_model_glass.h"

#include "render/d3d12/model/d3d12_model_frame.h"

#include <algorithm>

namespace qv {

std::vector<ModelGlassItem> buildGlassList(const std::vector<PlacedModelView>& placed,
                                           const std::array<bool, kModelSlots>& drawn, const std::array<double, 3>& eye,
                                           bool rayShadowsOff)
{
    struct Found {
        double distance;
        ModelGlassItem item;
        bool doubleSided;
    };
    std::vector<Found> found;
    for (size_t m = 0; m < kModelSlots && m < placed.size(); ++m) {
        const PlacedModelView& model = placed[m];
        if (!drawn[m] || !model.asset || (model.keepGlassOut && !rayShadowsOff))
            continue;
        const ModelAssetView& asset = *model.asset;
        for (size_t p = 0; p < asset.primitives.size(); ++p) {
            const ModelPrimitiveView& primitive = asset.primitives[p];
            if (primitive.material < 0 || size_t(primitive.material) >= asset.materials.size())
                continue;
            const ModelMaterialView& material = asset.materials[size_t(primitive.material)];
            const bool variantShown = primitive.variant < 0 || primitive.variant == model.variants[0] ||
                                      primitive.variant == model.variants[1];
            if (!material.glass || !variantShown || primitive.node < 0 ||
                size_t(primitive.node) >= model.nodeCentres.size())
                continue;
            double distance = 0.0;
            for (size_t k = 0; k < 3; ++k) {
                const double d = model.nodeCentres[size_t(primitive.node)][k] - eye[k];
                distance += d * d;
            }
            found.push_back({distance, {uint32_t(m), uint32_t(p), false}, material.doubleSided});
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.distance > b.distance; });
    std::vector<ModelGlassItem> items;
    for (const Found& f : found) {
        if (f.doubleSided)
            items.push_back({f.item.model, f.item.primitive, true});
        items.push_back(f.item);
    }
    return items;
}

} // namespace qv
