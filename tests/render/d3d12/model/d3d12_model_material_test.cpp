#include "render/d3d12/model/d3d12_model_material.h"

#include "platform/gfx/d3d12_resource.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/model/d3d12_model_upload.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace qv::test {
namespace {

class D3D12ModelMaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            copy.materialTextures.push_back(rig.committed(2, 2));
        // A texture without a shader view is none.
        copy.materialTextures[3].reset();
        copy.materialTextures[3].shaderViewSlot = 0;
        replacement = rig.committed(4, 4);
        for (int s = 0; s < 16; ++s)
            part.slots[size_t(s)].texture = s % 4;
        part.alternativeBase.texture = 2;
        part.secondBase.texture = 1;
    }
    std::vector<uint8_t> bytesAt(uint64_t address, size_t n)
    {
        uint64_t offset = 0;
        plat::gfx::D3d12Resource* resource = rig.softDevice().resourceAt(address, offset);
        std::vector<uint8_t> out(n);
        EXPECT_NE(resource, nullptr);
        if (resource && resource->memory().readable())
            std::memcpy(out.data(), resource->memory().readable() + offset, n);
        return out;
    }
    ModelMaterialBinding bind(const ModelMaterialPass& pass, bool baseOnly,
                              const std::vector<ModelReplacementTexture>* replacements = nullptr)
    {
        return bindModelMaterial(rig.gpu, state, &programs, copy, part, replacements, baseOnly, pass);
    }

    D3D12GpuRig rig{false};
    D3D12Programs programs;
    D3D12Pipelines pipelines{rig.gpu, programs};
    D3D12DrawState state{rig.gpu, pipelines};
    D3D12ModelGpu copy;
    D3D12Texture replacement;
    ModelMaterialPart part;
};

TEST_F(D3D12ModelMaterialTest, SlotZeroTakesTheAlternativeOrSecondBaseByTheBlendAndFlags)
{
    struct Case {
        float blend;
        bool passSecond, partSecond;
        int32_t alternative;
        int32_t expected;
        ModelBaseChoice base;
    };
    const Case cases[] = {
        {0.25f, false, false, 2, 2, ModelBaseChoice::Alternative},
        {0.25f, true, true, -1, 1, ModelBaseChoice::Second}, // no alternative: the second base
        {0.5f, true, true, 2, 1, ModelBaseChoice::Second},   // 0.5 is not below 0.5
        {0.5f, true, false, 2, 0, ModelBaseChoice::Own},
        {1.0f, false, true, 2, 0, ModelBaseChoice::Own},
    };
    for (const Case& c : cases) {
        part.alternativeBase.texture = c.alternative;
        part.secondBaseFlag = c.partSecond;
        ModelBaseChoice base{};
        const auto indices = chooseMaterialIndices(part, {c.blend, c.passSecond, false}, false, base);
        EXPECT_EQ(indices[0], c.expected) << c.blend << " " << c.passSecond << c.partSecond;
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(indices[5], 1);
    }
    ModelBaseChoice base{};
    const auto only = chooseMaterialIndices(part, {}, true, base);
    EXPECT_EQ(only[0], 0);
    for (size_t s = 1; s < 16; ++s)
        EXPECT_EQ(only[s], -1) << "base-only leaves slot " << s << " empty";
}

TEST_F(D3D12ModelMaterialTest, TexturesComeFromThePresentReplacementThenTheCopyAndTheBlockIsStaged)
{
    const std::vector<ModelReplacementTexture> replacements = {{1, true, &replacement}, {2, false, &replacement}};
    part.emissiveFlag = true;
    part.facts.emissive = {1, 1, 1};
    const ModelMaterialBinding b = bind({1.0f, false, true}, false, &replacements);
    for (uint32_t s = 0; s < 16; ++s) {
        D3D12Texture* expected = s % 4 == 1 ? &replacement : s % 4 == 3 ? nullptr : &copy.materialTextures[s % 4];
        EXPECT_EQ(state.textures[modelMaterialRegister(s)], expected) << "slot " << s;
        EXPECT_EQ(b.block[12 + s * 2][3], expected ? 1.0f : 0.0f) << "slot " << s << "'s presence";
    }
    EXPECT_EQ(modelMaterialRegister(12), 102u);
    EXPECT_EQ(modelMaterialRegister(13), 111u);
    EXPECT_EQ(modelMaterialRegister(15), 113u);
    EXPECT_TRUE(state.texturesChanged);
    EXPECT_EQ(b.block[1][0], 0.0f) << "emission off for the part";

    EXPECT_EQ(state.constants[6], b.blockAddress);
    const std::vector<uint8_t> staged = bytesAt(b.blockAddress, 768);
    EXPECT_EQ(std::memcmp(staged.data(), b.block.data(), sizeof b.block), 0);
    for (size_t i = sizeof b.block; i < staged.size(); ++i)
        ASSERT_EQ(staged[i], 0) << "zero past the block, at " << i;

    part.emissiveFlag = false;
    EXPECT_EQ(bind({1.0f, false, true}, false).block[1][0], 1.0f) << "a part without the flag keeps its emission";
    EXPECT_EQ(bind({}, true).textures[1], nullptr);
}

// A part's slots as the test names them: slot, addressing (U × 3 + V), nearest.
struct SlotUse {
    size_t slot;
    uint8_t addressing;
    bool nearest = false;
};

// The block the binding fills for a part reading the slots given, with or without a black
// body's heat.
ModelMaterialBlock blockReading(std::initializer_list<SlotUse> slots, bool blackbody)
{
    ModelMaterialPart part;
    std::array<bool, 16> present{};
    for (const SlotUse& use : slots) {
        ModelSlotRef& ref = part.slots[use.slot];
        ref.texture = int32_t(use.slot);
        ref.wrapU = uint8_t(use.addressing / 3);
        ref.wrapV = uint8_t(use.addressing % 3);
        ref.nearest = use.nearest;
        present[use.slot] = true;
    }
    part.facts.blackbody = blackbody;
    ModelMaterialBlock block{};
    fillMaterialBlock(part, present, block, ModelBaseChoice::Own);
    return block;
}

TEST(D3D12OneSamplerDrawTest, APartIsOneSamplerWhereEveryTextureTheOpaqueProgramFiltersSharesOneAddressing)
{
    struct Case {
        const char* what;
        std::initializer_list<SlotUse> slots;
        bool blackbody;
        int32_t sampler;
    };
    const Case cases[] = {
        {"no texture", {}, false, -2},
        {"a base colour clamped in U", {{0, 3}}, false, 3},
        {"five slots alike", {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}, false, 4},
        {"the normal map mirrored beside a wrapped base", {{0, 0}, {2, 8}}, false, -1},
        {"a base read nearest", {{0, 0, true}}, false, -1},
        {"a slot the program never reads", {{0, 1}, {7, 5, true}}, false, 1},
        {"the heat read only for a black body", {{0, 1}, {14, 2}}, false, 1},
        {"the heat of a black body in another addressing", {{0, 1}, {14, 2}}, true, -1},
        {"the heat of a black body alike", {{0, 2}, {14, 2}}, true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oneSamplerOf(blockReading(c.slots, c.blackbody)), c.sampler) << c.what;
}

TEST(D3D12OneSamplerDrawTest, ADrawIsOneSamplerWhereItsDecalSharesThePartsAddressingOutOfTheConsolesLook)
{
    constexpr size_t kDecalCode = 10 * 4 + 3, kConsoleLook = 12 * 4 + 3;
    struct Case {
        const char* what;
        int32_t part;
        float decalCode;
        float look;
        int32_t sampler;
    };
    const Case cases[] = {
        {"nothing filtered binds the first sampler", -2, 0, 0, 0},
        {"a part alone", 5, 0, 0, 5},
        {"a decal alone", -2, 7, 0, 6},
        {"a decal alike", 5, 6, 0, 5},
        {"a decal of another addressing", 5, 1, 0, -1},
        {"a decal read nearest", -2, 17, 0, -1},
        {"a part that reads through no one sampler", -1, 0, 0, -1},
        {"the console's look", 5, 0, 1, -1},
    };
    for (const Case& c : cases) {
        std::array<float, 112> draw{};
        draw[kDecalCode] = c.decalCode;
        draw[kConsoleLook] = c.look;
        EXPECT_EQ(oneSamplerOfDraw(c.part, draw), c.sampler) << c.what;
    }
}

} // namespace
} // namespace qv::test
