#include "render/model_pass/model_material.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

using Row = std::array<float, 4>;

TEST(ModelMaterialTest, APartWithoutAMaterialFillsTheGltfDefaults)
{
    ModelMaterialPart part;
    ModelMaterialBlock block;
    block.fill(Row{9, 9, 9, 9});
    fillMaterialBlock(part, {}, block, ModelBaseChoice::Own);
    const Row expected[11] = {{1, 1, 1, 1},       {0, 0, 0, 0},     {1, 1, 1, 1}, {0, 0, 1, 0.5f},
                              {0, 1.5f, 0, 1.3f}, {100, 400, 1, 0}, {1, 1, 1, 0}, {0, 0, 1, 0},
                              {500, 1500, 1, 0},  {1, 1, 1, 0},     {0, 0, 0, 0}};
    for (size_t r = 0; r < 11; ++r)
        EXPECT_EQ(block[r], expected[r]) << "row " << r;
    for (size_t s = 0; s < 16; ++s) {
        EXPECT_EQ(block[11 + s * 2], (Row{1, 0, 0, 0})) << "slot " << s;
        EXPECT_EQ(block[12 + s * 2], (Row{0, 1, 0, 0})) << "no texture, sampler code 0";
    }
}

TEST(ModelMaterialTest, FactorsSlotsAndTheChosenBaseReachTheirRows)
{
    ModelMaterialPart part;
    ModelMaterialFacts& f = part.facts;
    f.emissive = {0.5f, 1, 2};
    f.emissiveStrength = 2;
    f.display = true;
    f.alphaMode = 1;
    f.occlusionStrength = 0.25f;
    f.blackbody = true;
    f.blackbodyIntensity = 3;
    f.doubleSided = true;
    f.water = true;
    part.slots[3].texture = 4; // an occlusion texture: its strength is kept
    part.slots[2] = {1, 1, {2, 0, 0.5f, 0, 2, 0.25f}, 1, 2, true};
    part.slots[0] = {0, 0, {1, 0, 0, 0, 1, 0}, 0, 0, false};
    part.alternativeBase = {7, 1, {0.5f, 0, 0, 0, 0.5f, 0}, 2, 0, false};
    std::array<bool, 16> present{};
    present[0] = present[2] = true;

    ModelMaterialBlock block;
    fillMaterialBlock(part, present, block, ModelBaseChoice::Own);
    EXPECT_EQ(block[1], (Row{1, 2, 4, 3})) << "emission × strength, a display's alpha code 3";
    EXPECT_EQ(block[2][3], 0.25f);
    EXPECT_EQ(block[5][3], 1.0f);
    EXPECT_EQ(block[6][3], 1.0f);
    EXPECT_EQ(block[8], (Row{500, 1500, 6, 1})) << "intensity × emissive strength";
    EXPECT_EQ(block[15], (Row{2, 0, 0.5f, 1})) << "slot 2's first row and coordinate set";
    EXPECT_EQ(block[16], (Row{0, 2, 0.25f, float(1 + 1 * 3 + 2 + 16)})) << "clamp U, mirror V, nearest";
    EXPECT_EQ(block[12][3], 1.0f) << "slot 0 wraps: code 1";
    EXPECT_EQ(block[18][3], 0.0f) << "slot 3 names a texture that is not present";

    fillMaterialBlock(part, present, block, ModelBaseChoice::Alternative);
    EXPECT_EQ(block[11], (Row{0.5f, 0, 0, 1})) << "slot 0 drawn with the alternative's map";
    EXPECT_EQ(block[12], (Row{0, 0.5f, 0, float(1 + 2 * 3)}));

    part.slots[3].texture = -1;
    fillMaterialBlock(part, present, block, ModelBaseChoice::Own);
    EXPECT_EQ(block[2][3], 1.0f) << "no occlusion texture, strength 1";
}

} // namespace
} // namespace qv::test
