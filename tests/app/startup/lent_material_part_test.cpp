// A package material in full: its factors and extensions, its slots' image uses with their
// sets, maps and addressing, and the console's pictures that may stand in for its base.
#include "app/startup/lent_material_part.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(LentMaterialPartTest, TheMaterialsFactorsAndSlotsReachThePart)
{
    ModelAsset::MaterialInfo info;
    gltf::Material& m = info.material;
    const float base[4] = {0.5f, 0.25f, 1, 0.75f};
    std::copy_n(base, 4, m.baseColorFactor);
    m.emissiveFactor[1] = 2;
    m.emissiveStrength = 3;
    m.alphaMode = gltf::AlphaMode::Mask;
    m.alphaCutoff = 0.3f;
    m.metallicFactor = 0.1f;
    m.roughnessFactor = 0.6f;
    m.normalTexture.scale = 0.5f;
    m.occlusionTexture.scale = 0.7f;
    m.hasClearcoat = true;
    m.clearcoatFactor = 0.9f;
    m.clearcoatRoughnessFactor = 0.2f;
    m.transmissionFactor = 0.8f; // without the extension: no transmission
    m.hasSpecular = true;
    m.specularFactor = 0.4f;
    m.specularColorFactor[2] = 0.5f;
    m.doubleSided = true;
    m.blackbody = true;
    m.kelvin[1] = 2500;
    info.water = true;
    info.tint[0] = 2;
    info.tintGiven = 1;
    m.normalTexture.texCoord = 1;
    m.normalTexture.transform[0][2] = 0.25f;
    info.slotImage[2] = 4;
    info.slotSampler[2] = 5; // clamp on U, mirror on V
    info.slotNearest[2] = true;
    info.slotImage[15] = 6;
    info.consoleImage = 7;
    info.consoleSampler = 4;
    info.upscaleImage = 8;

    const ModelMaterialPart part = lentMaterialPart(info);
    const ModelMaterialFacts& f = part.facts;
    EXPECT_EQ(f.baseColour, (std::array<float, 4>{0.5f, 0.25f, 1, 0.75f}));
    EXPECT_EQ(f.emissive, (std::array<float, 3>{0, 2, 0}));
    EXPECT_EQ(f.emissiveStrength, 3);
    EXPECT_EQ(f.alphaMode, 1);
    EXPECT_FLOAT_EQ(f.alphaCutoff, 0.3f);
    EXPECT_FLOAT_EQ(f.metallic, 0.1f);
    EXPECT_FLOAT_EQ(f.roughness, 0.6f);
    EXPECT_FLOAT_EQ(f.normalScale, 0.5f);
    EXPECT_FLOAT_EQ(f.occlusionStrength, 0.7f);
    EXPECT_FLOAT_EQ(f.clearcoat, 0.9f);
    EXPECT_FLOAT_EQ(f.clearcoatRoughness, 0.2f);
    EXPECT_EQ(f.transmission, 0);
    EXPECT_FLOAT_EQ(f.specular, 0.4f);
    EXPECT_EQ(f.specularColour, (std::array<float, 3>{1, 1, 0.5f}));
    EXPECT_TRUE(f.doubleSided);
    EXPECT_TRUE(f.water);
    EXPECT_TRUE(f.blackbody);
    EXPECT_EQ(f.kelvinHigh, 2500);
    EXPECT_TRUE(f.tinted);
    EXPECT_EQ(f.tint, (std::array<float, 3>{2, 1, 1}));
    EXPECT_TRUE(part.emissiveFlag);

    const ModelSlotRef& normal = part.slots[2];
    EXPECT_EQ(normal.texture, 4);
    EXPECT_EQ(normal.texCoord, 1);
    EXPECT_EQ(normal.transform, (std::array<float, 6>{1, 0, 0.25f, 0, 1, 0}));
    EXPECT_EQ(normal.wrapU, 1);
    EXPECT_EQ(normal.wrapV, 2);
    EXPECT_TRUE(normal.nearest);
    EXPECT_EQ(slotSamplerCode(normal, true), 1u + 5u + 16u);
    EXPECT_EQ(part.slots[15].texture, 6);
    EXPECT_EQ(part.slots[0].texture, -1);
    // The console's picture read texel by texel, clamped; its upscaled twin kept, not asked for.
    EXPECT_EQ(part.alternativeBase.texture, 7);
    EXPECT_TRUE(part.alternativeBase.nearest);
    EXPECT_EQ(part.alternativeBase.wrapU, 1);
    EXPECT_EQ(part.alternativeBase.wrapV, 1);
    EXPECT_EQ(part.secondBase.texture, 8);
    EXPECT_FALSE(part.secondBaseFlag);
}

TEST(LentMaterialPartTest, AMaterialOfTheDefaultsGivesTheDefaultPart)
{
    const ModelMaterialPart part = lentMaterialPart(ModelAsset::MaterialInfo{});
    const ModelMaterialPart defaults;
    ModelMaterialBlock made{}, expected{};
    fillMaterialBlock(part, {}, made, ModelBaseChoice::Own);
    fillMaterialBlock(defaults, {}, expected, ModelBaseChoice::Own);
    EXPECT_EQ(made, expected);
    EXPECT_FALSE(part.emissiveFlag);
}

} // namespace
} // namespace qv
