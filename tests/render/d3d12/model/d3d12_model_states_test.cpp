#include "render/d3d12/model/d3d12_model_states.h"

#include "render/d3d12/device/d3d12_gpu_rig.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(D3D12ModelStatesTest, RasterizersComeInPairsByWinding)
{
    D3D12GpuRig rig(true);
    ModelStatePresets p;
    ASSERT_TRUE(makeStatePresets(rig.gpu, p));
    struct Case {
        const D3D12_RASTERIZER_DESC* desc;
        D3D12_FILL_MODE fill;
        D3D12_CULL_MODE cull;
        BOOL counterClockwise;
    };
    const Case cases[] = {
        {&p.oneSided, D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_BACK, TRUE},
        {&p.oneSidedMirrored, D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_BACK, FALSE},
        {&p.twoSided, D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_NONE, TRUE},
        {&p.twoSidedMirrored, D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_NONE, FALSE},
        {&p.backFaces, D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_FRONT, TRUE},
        {&p.backFacesMirrored, D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_FRONT, FALSE},
        {&p.wire, D3D12_FILL_MODE_WIREFRAME, D3D12_CULL_MODE_BACK, TRUE},
        {&p.wireMirrored, D3D12_FILL_MODE_WIREFRAME, D3D12_CULL_MODE_BACK, FALSE},
        {&p.biased, D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_NONE, FALSE},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const D3D12_RASTERIZER_DESC& d = *cases[i].desc;
        EXPECT_EQ(d.FillMode, cases[i].fill) << i;
        EXPECT_EQ(d.CullMode, cases[i].cull) << i;
        EXPECT_EQ(d.FrontCounterClockwise, cases[i].counterClockwise) << i;
        EXPECT_TRUE(d.DepthClipEnable && d.MultisampleEnable) << i;
        EXPECT_FALSE(d.AntialiasedLineEnable) << i;
        EXPECT_EQ(d.DepthBias, i == 8 ? 100 : 0) << i;
        EXPECT_EQ(d.SlopeScaledDepthBias, i == 8 ? 0.75f : 0.0f) << i;
    }
}

TEST(D3D12ModelStatesTest, DepthIsReversedAndStencilStaysOff)
{
    D3D12GpuRig rig(true);
    ModelStatePresets p;
    ASSERT_TRUE(makeStatePresets(rig.gpu, p));
    struct Case {
        const D3D12_DEPTH_STENCIL_DESC* desc;
        BOOL test;
        D3D12_DEPTH_WRITE_MASK write;
        D3D12_COMPARISON_FUNC compare;
    };
    const Case cases[] = {
        {&p.lay, TRUE, D3D12_DEPTH_WRITE_MASK_ALL, D3D12_COMPARISON_FUNC_GREATER_EQUAL},
        {&p.test, TRUE, D3D12_DEPTH_WRITE_MASK_ZERO, D3D12_COMPARISON_FUNC_GREATER_EQUAL},
        {&p.always, TRUE, D3D12_DEPTH_WRITE_MASK_ALL, D3D12_COMPARISON_FUNC_ALWAYS},
        {&p.less, TRUE, D3D12_DEPTH_WRITE_MASK_ALL, D3D12_COMPARISON_FUNC_LESS},
        {&p.off, FALSE, D3D12_DEPTH_WRITE_MASK_ZERO, D3D12_COMPARISON_FUNC_ALWAYS},
        {&p.over, TRUE, D3D12_DEPTH_WRITE_MASK_ZERO, D3D12_COMPARISON_FUNC_LESS},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const D3D12_DEPTH_STENCIL_DESC& d = *cases[i].desc;
        EXPECT_EQ(d.DepthEnable, cases[i].test) << i;
        EXPECT_EQ(d.DepthWriteMask, cases[i].write) << i;
        EXPECT_EQ(d.DepthFunc, cases[i].compare) << i;
        EXPECT_FALSE(d.StencilEnable) << i;
        EXPECT_EQ(d.StencilReadMask, 0xFF) << i;
        EXPECT_EQ(d.BackFace.StencilFunc, D3D12_COMPARISON_FUNC_ALWAYS) << i;
        EXPECT_EQ(d.FrontFace.StencilPassOp, D3D12_STENCIL_OP_KEEP) << i;
    }
}

TEST(D3D12ModelStatesTest, BlendsBlendTheFirstTargetOnly)
{
    D3D12GpuRig rig(true);
    ModelStatePresets p;
    ASSERT_TRUE(makeStatePresets(rig.gpu, p));
    constexpr uint8_t rgb = 7, all = 15;
    using B = D3D12_BLEND;
    struct Case {
        const D3D12_BLEND_DESC* desc;
        B source, destination;
        D3D12_BLEND_OP op;
        B sourceAlpha, destinationAlpha;
        uint8_t mask;
    };
    const Case cases[] = {
        {&p.transmission, D3D12_BLEND_ONE, D3D12_BLEND_SRC1_COLOR, D3D12_BLEND_OP_ADD, D3D12_BLEND_ZERO,
         D3D12_BLEND_ONE, all},
        {&p.factorMix, D3D12_BLEND_INV_BLEND_FACTOR, D3D12_BLEND_BLEND_FACTOR, D3D12_BLEND_OP_ADD, D3D12_BLEND_ZERO,
         D3D12_BLEND_ONE, rgb},
        {&p.alphaOverColour, D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_OP_ADD, D3D12_BLEND_ZERO,
         D3D12_BLEND_ONE, rgb},
        {&p.alphaOver, D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_OP_ADD, D3D12_BLEND_ZERO,
         D3D12_BLEND_ONE, all},
        {&p.additiveColour, D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_OP_ADD, D3D12_BLEND_ZERO, D3D12_BLEND_ONE,
         rgb},
        {&p.additive, D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_OP_ADD, D3D12_BLEND_ONE, D3D12_BLEND_ONE, all},
        {&p.premultipliedOver, D3D12_BLEND_ONE, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_OP_ADD, D3D12_BLEND_ONE,
         D3D12_BLEND_INV_SRC_ALPHA, all},
        {&p.premultipliedOverColour, D3D12_BLEND_ONE, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_OP_ADD, D3D12_BLEND_ZERO,
         D3D12_BLEND_ONE, rgb},
        {&p.reverseSubtract, D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_OP_REV_SUBTRACT, D3D12_BLEND_ZERO,
         D3D12_BLEND_ONE, rgb},
        {&p.colourReplace, D3D12_BLEND_ONE, D3D12_BLEND_ZERO, D3D12_BLEND_OP_ADD, D3D12_BLEND_ZERO, D3D12_BLEND_ONE,
         rgb},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const D3D12_BLEND_DESC& d = *cases[i].desc;
        const D3D12_RENDER_TARGET_BLEND_DESC& t = d.RenderTarget[0];
        EXPECT_TRUE(t.BlendEnable) << i;
        EXPECT_EQ(t.SrcBlend, cases[i].source) << i;
        EXPECT_EQ(t.DestBlend, cases[i].destination) << i;
        EXPECT_EQ(t.BlendOp, cases[i].op) << i;
        EXPECT_EQ(t.SrcBlendAlpha, cases[i].sourceAlpha) << i;
        EXPECT_EQ(t.DestBlendAlpha, cases[i].destinationAlpha) << i;
        EXPECT_EQ(t.BlendOpAlpha, D3D12_BLEND_OP_ADD) << i;
        EXPECT_EQ(t.RenderTargetWriteMask, cases[i].mask) << i;
        EXPECT_EQ(d.IndependentBlendEnable, &d == &p.alphaOver) << i;
        EXPECT_FALSE(d.AlphaToCoverageEnable) << i;
        for (size_t r = 1; r < 8; ++r) {
            EXPECT_FALSE(d.RenderTarget[r].BlendEnable) << i;
            EXPECT_EQ(d.RenderTarget[r].RenderTargetWriteMask, all) << i;
        }
    }
    EXPECT_FALSE(p.opaque.RenderTarget[0].BlendEnable);
    EXPECT_EQ(p.opaque.RenderTarget[0].RenderTargetWriteMask, all);
}

TEST(D3D12ModelStatesTest, TheTwelveSamplers)
{
    D3D12GpuRig rig(true);
    ModelStatePresets p;
    ASSERT_TRUE(makeStatePresets(rig.gpu, p));
    const D3D12_TEXTURE_ADDRESS_MODE wrap = D3D12_TEXTURE_ADDRESS_MODE_WRAP, clamp = D3D12_TEXTURE_ADDRESS_MODE_CLAMP,
                                     mirror = D3D12_TEXTURE_ADDRESS_MODE_MIRROR;
    const D3D12_TEXTURE_ADDRESS_MODE pairs[9][2] = {{wrap, wrap},   {wrap, clamp},   {wrap, mirror},
                                                    {clamp, wrap},  {clamp, clamp},  {clamp, mirror},
                                                    {mirror, wrap}, {mirror, clamp}, {mirror, mirror}};
    for (size_t i = 0; i < 9; ++i) {
        const D3D12_SAMPLER_DESC* d = rig.gpu.samplerDesc(p.materialSamplers[i]);
        ASSERT_NE(d, nullptr) << i;
        EXPECT_EQ(d->Filter, D3D12_FILTER_ANISOTROPIC) << i;
        EXPECT_EQ(d->MaxAnisotropy, 16u) << i;
        EXPECT_EQ(d->AddressU, pairs[i][0]) << i;
        EXPECT_EQ(d->AddressV, pairs[i][1]) << i;
        EXPECT_EQ(d->AddressW, wrap) << i;
        EXPECT_EQ(d->ComparisonFunc, D3D12_COMPARISON_FUNC_NEVER) << i;
        EXPECT_GT(d->MaxLOD, 1e30f) << i;
    }
    const D3D12_SAMPLER_DESC* mips = rig.gpu.samplerDesc(p.linearClampMips);
    const D3D12_SAMPLER_DESC* noMips = rig.gpu.samplerDesc(p.linearClampNoMips);
    const D3D12_SAMPLER_DESC* compare = rig.gpu.samplerDesc(p.shadowCompare);
    ASSERT_TRUE(mips && noMips && compare);
    EXPECT_GT(mips->MaxLOD, 1e30f);
    EXPECT_EQ(noMips->MaxLOD, 0.0f);
    EXPECT_EQ(mips->AddressV, clamp);
    EXPECT_EQ(compare->Filter, D3D12_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT);
    EXPECT_EQ(compare->ComparisonFunc, D3D12_COMPARISON_FUNC_LESS_EQUAL);
}

TEST(D3D12ModelStatesTest, AFullSamplerHeapRefusesThePresets)
{
    D3D12GpuRig rig(true);
    D3D12_SAMPLER_DESC desc{};
    desc.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    desc.MaxAnisotropy = 1;
    // With 250 of the 256 slots in use, six are left for twelve samplers.
    while (rig.gpu.createSampler(desc) < 250) {
    }
    ModelStatePresets p;
    EXPECT_FALSE(makeStatePresets(rig.gpu, p));
    EXPECT_EQ(p.shadowCompare, 0u);
}

} // namespace
} // namespace qv::test
