#include "render/d3d12/model/d3d12_model_material.h"

#include "platform/gfx/d3d12_resource.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/model/d3d12_model_upload.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"

#include <gtest/gtest.h>

#include <cstring>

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

} // namespace
} // namespace qv::test
