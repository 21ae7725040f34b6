#include "render/model_pass/model_material.h"

#include "render/model_pass/model_frame_views.h"

#include <algorithm>

namespace qv {

ModelMaterialPart modelMaterialPart(const ModelMaterialView& view)
{
    ModelMaterialPart part;
    part.facts.baseColour = view.factors;
    part.facts.alphaMode = view.glass ? 2 : view.masked ? 1 : 0;
    part.facts.doubleSided = view.doubleSided;
    ModelSlotRef& base = part.slots[0];
    base.texture = view.picture;
    base.transform = view.mapping;
    base.wrapU = uint8_t(std::clamp(view.sampler / 3, 0, 2));
    base.wrapV = uint8_t(std::clamp(view.sampler % 3, 0, 2));
    base.nearest = view.nearest;
    // The alternate form reads the console's picture through the same map.
    part.alternativeBase = base;
    part.alternativeBase.texture = view.alternatePicture;
    return part;
}

bool cutAwayWholly(const ModelAssetView& asset, int32_t material)
{
    if (material < 0 || size_t(material) >= asset.materials.size() || !asset.materials[size_t(material)].masked)
        return false;
    const ModelMaterialFacts facts = size_t(material) < asset.materialParts.size()
                                         ? asset.materialParts[size_t(material)].facts
                                         : modelMaterialPart(asset.materials[size_t(material)]).facts;
    return facts.baseColour[3] < facts.alphaCutoff;
}

bool partCutAway(const ModelAssetView& asset, int32_t material)
{
    const bool screen = material >= 0 && size_t(material) < asset.materialParts.size() &&
                        asset.materialParts[size_t(material)].facts.display;
    return !screen && cutAwayWholly(asset, material);
}

bool everyPartCutAway(const ModelAssetView& asset)
{
    return !asset.primitives.empty() &&
           std::all_of(asset.primitives.begin(), asset.primitives.end(),
                       [&](const ModelPrimitiveView& part) { return partCutAway(asset, part.material); });
}

uint32_t slotSamplerCode(const ModelSlotRef& ref, bool present)
{
    if (!present)
        return 0;
    return 1u + uint32_t(ref.wrapU % 3) * 3u + uint32_t(ref.wrapV % 3) + (ref.nearest ? 16u : 0u);
}

void fillMaterialBlock(const ModelMaterialPart& part, const std::array<bool, 16>& present, ModelMaterialBlock& block,
                       ModelBaseChoice base)
{
    const ModelMaterialFacts& f = part.facts;
    block = {};
    block[0] = f.baseColour;
    const float alphaCode = f.display ? 3.0f : float(f.alphaMode);
    block[1] = {f.emissive[0] * f.emissiveStrength, f.emissive[1] * f.emissiveStrength,
                f.emissive[2] * f.emissiveStrength, alphaCode};
    // Without an occlusion texture the strength is 1 whatever the material says, so that a
    // program reading the slot's absence and the strength alike finds no occlusion.
    const bool occlusionTexture = part.slots[3].texture >= 0;
    block[2] = {f.metallic, f.roughness, f.normalScale, occlusionTexture ? f.occlusionStrength : 1.0f};
    block[3] = {f.clearcoat, f.clearcoatRoughness, f.clearcoatNormalScale, f.alphaCutoff};
    block[4] = {f.transmission, f.ior, f.iridescence, f.iridescenceIor};
    block[5] = {f.thicknessMinimum, f.thicknessMaximum, f.specular, f.doubleSided ? 1.0f : 0.0f};
    block[6] = {f.specularColour[0], f.specularColour[1], f.specularColour[2], f.water ? 1.0f : 0.0f};
    block[7] = {f.anisotropy, f.anisotropyRotation, f.detailNormalScale, f.vertexColourShading};
    block[8] = {f.kelvinLow, f.kelvinHigh, f.blackbodyIntensity * f.emissiveStrength, f.blackbody ? 1.0f : 0.0f};
    block[9] = {f.tint[0], f.tint[1], f.tint[2], f.tinted ? 1.0f : 0.0f};
    block[10] = f.beam;
    for (size_t s = 0; s < 16; ++s) {
        const ModelSlotRef* ref = &part.slots[s];
        if (s == 0 && base == ModelBaseChoice::Alternative)
            ref = &part.alternativeBase;
        else if (s == 0 && base == ModelBaseChoice::Second)
            ref = &part.secondBase;
        const std::array<float, 6>& t = ref->transform;
        block[11 + s * 2] = {t[0], t[1], t[2], float(ref->texCoord)};
        block[12 + s * 2] = {t[3], t[4], t[5], float(slotSamplerCode(*ref, present[s]))};
    }
}

} // namespace qv
