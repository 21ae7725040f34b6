#include "app/startup/lent_material_part.h"

#include <algorithm>

namespace qv {

namespace {

// A slot's reference: its image use, the texture reference's set and map, and the use's
// addressing (3 x wrap S + wrap T) and nearest reading.
ModelSlotRef slotRef(const gltf::TextureRef& reference, int32_t use, int32_t sampler, bool nearest)
{
    ModelSlotRef ref;
    ref.texture = use;
    ref.texCoord = reference.texCoord;
    ref.transform = {reference.transform[0][0], reference.transform[0][1], reference.transform[0][2],
                     reference.transform[1][0], reference.transform[1][1], reference.transform[1][2]};
    ref.wrapU = uint8_t(std::clamp(sampler / 3, 0, 2));
    ref.wrapV = uint8_t(std::clamp(sampler % 3, 0, 2));
    ref.nearest = nearest;
    return ref;
}

} // namespace

ModelMaterialPart lentMaterialPart(const ModelAsset::MaterialInfo& info)
{
    const gltf::Material& m = info.material;
    ModelMaterialPart part;
    ModelMaterialFacts& f = part.facts;
    std::copy(std::begin(m.baseColorFactor), std::end(m.baseColorFactor), f.baseColour.begin());
    std::copy(std::begin(m.emissiveFactor), std::end(m.emissiveFactor), f.emissive.begin());
    f.emissiveStrength = m.emissiveStrength;
    f.alphaMode = uint8_t(m.alphaMode);
    f.alphaCutoff = m.alphaCutoff;
    f.metallic = m.metallicFactor;
    f.roughness = m.roughnessFactor;
    f.normalScale = m.normalTexture.scale;
    f.occlusionStrength = m.occlusionTexture.scale;
    f.clearcoat = m.hasClearcoat ? m.clearcoatFactor : 0.0f;
    f.clearcoatRoughness = m.clearcoatRoughnessFactor;
    f.clearcoatNormalScale = m.clearcoatNormalTexture.scale;
    f.transmission = m.hasTransmission ? m.transmissionFactor : 0.0f;
    f.ior = m.ior;
    f.iridescence = m.hasIridescence ? m.iridescenceFactor : 0.0f;
    f.iridescenceIor = m.iridescenceIor;
    f.thicknessMinimum = m.iridescenceThicknessMinimum;
    f.thicknessMaximum = m.iridescenceThicknessMaximum;
    f.specular = m.hasSpecular ? m.specularFactor : 1.0f;
    if (m.hasSpecular)
        std::copy(std::begin(m.specularColorFactor), std::end(m.specularColorFactor), f.specularColour.begin());
    f.doubleSided = m.doubleSided;
    f.water = info.water;
    f.anisotropy = m.hasAnisotropy ? m.anisotropyStrength : 0.0f;
    f.anisotropyRotation = m.anisotropyRotation;
    f.detailNormalScale = m.detailNormalTexture.scale;
    f.blackbody = m.blackbody;
    f.kelvinLow = m.kelvin[0];
    f.kelvinHigh = m.kelvin[1];
    f.blackbodyIntensity = m.blackbodyStrength;
    std::copy(std::begin(info.tint), std::end(info.tint), f.tint.begin());
    f.tinted = info.tintGiven > 0.5f;
    for (int s = 0; s < 16; ++s)
        part.slots[size_t(s)] = slotRef(m.textureSlot(s), info.slotImage[s], info.slotSampler[s], info.slotNearest[s]);
    // The console's own picture is read texel by texel; its upscaled twin as the base is. No
    // package material asks for the twin to stand in for its base colour, so it is kept
    // without the mark.
    part.alternativeBase = slotRef(m.consoleTexture, info.consoleImage, info.consoleSampler, true);
    part.secondBase = slotRef(m.consoleUpscale, info.upscaleImage, info.slotSampler[0], info.slotNearest[0]);
    part.emissiveFlag = m.emissiveFactor[0] > 0 || m.emissiveFactor[1] > 0 || m.emissiveFactor[2] > 0;
    return part;
}

} // namespace qv
