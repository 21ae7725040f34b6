#include "render/d3d12/model/d3d12_model_states.h"

#include "render/d3d12/device/d3d12_device_door.h"

#include <cfloat>

namespace qv {
namespace {

D3D12_RASTERIZER_DESC raster(D3D12_FILL_MODE fill, D3D12_CULL_MODE cull, bool counterClockwise)
{
    D3D12_RASTERIZER_DESC desc{};
    desc.FillMode = fill;
    desc.CullMode = cull;
    desc.FrontCounterClockwise = counterClockwise ? TRUE : FALSE;
    desc.DepthClipEnable = TRUE;
    desc.MultisampleEnable = TRUE;
    desc.ConservativeRaster = D3D12_CONSERVATIVE_RASTERIZATION_MODE_OFF;
    return desc;
}

D3D12_DEPTH_STENCIL_DESC depth(bool testOn, bool writes, D3D12_COMPARISON_FUNC compare)
{
    D3D12_DEPTH_STENCIL_DESC desc{};
    desc.DepthEnable = testOn ? TRUE : FALSE;
    desc.DepthWriteMask = writes ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = compare;
    desc.StencilReadMask = 0xFF;
    desc.StencilWriteMask = 0xFF;
    const D3D12_DEPTH_STENCILOP_DESC keep{D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP,
                                          D3D12_COMPARISON_FUNC_ALWAYS};
    desc.FrontFace = keep;
    desc.BackFace = keep;
    return desc;
}

D3D12_BLEND_DESC defaultBlend()
{
    D3D12_BLEND_DESC desc{};
    for (D3D12_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget) {
        target.SrcBlend = D3D12_BLEND_ONE;
        target.DestBlend = D3D12_BLEND_ZERO;
        target.BlendOp = D3D12_BLEND_OP_ADD;
        target.SrcBlendAlpha = D3D12_BLEND_ONE;
        target.DestBlendAlpha = D3D12_BLEND_ZERO;
        target.BlendOpAlpha = D3D12_BLEND_OP_ADD;
        target.LogicOp = D3D12_LOGIC_OP_NOOP;
        target.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    }
    return desc;
}

constexpr uint8_t kColour = D3D12_COLOR_WRITE_ENABLE_RED | D3D12_COLOR_WRITE_ENABLE_GREEN |
                            D3D12_COLOR_WRITE_ENABLE_BLUE;
constexpr uint8_t kAll = D3D12_COLOR_WRITE_ENABLE_ALL;

D3D12_SAMPLER_DESC clampSampler(D3D12_FILTER filter, float maxLevel)
{
    D3D12_SAMPLER_DESC desc{};
    desc.Filter = filter;
    desc.AddressU = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    desc.AddressV = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    desc.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    desc.MaxAnisotropy = 1;
    desc.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    desc.MaxLOD = maxLevel;
    return desc;
}

} // namespace

D3D12_BLEND_DESC blendPreset(D3D12_BLEND source, D3D12_BLEND destination, D3D12_BLEND_OP operation, uint8_t writeMask)
{
    D3D12_BLEND_DESC desc = defaultBlend();
    D3D12_RENDER_TARGET_BLEND_DESC& first = desc.RenderTarget[0];
    first.BlendEnable = TRUE;
    first.SrcBlend = source;
    first.DestBlend = destination;
    first.BlendOp = operation;
    first.SrcBlendAlpha = D3D12_BLEND_ZERO;
    first.DestBlendAlpha = D3D12_BLEND_ONE;
    first.BlendOpAlpha = D3D12_BLEND_OP_ADD;
    first.RenderTargetWriteMask = writeMask;
    return desc;
}

bool makeStatePresets(D3D12Gpu& gpu, ModelStatePresets& p)
{
    p.oneSided = raster(D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_BACK, true);
    p.oneSidedMirrored = raster(D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_BACK, false);
    p.twoSided = raster(D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_NONE, true);
    p.twoSidedMirrored = raster(D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_NONE, false);
    p.backFaces = raster(D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_FRONT, true);
    p.backFacesMirrored = raster(D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_FRONT, false);
    p.wire = raster(D3D12_FILL_MODE_WIREFRAME, D3D12_CULL_MODE_BACK, true);
    p.wireMirrored = raster(D3D12_FILL_MODE_WIREFRAME, D3D12_CULL_MODE_BACK, false);
    p.biased = raster(D3D12_FILL_MODE_SOLID, D3D12_CULL_MODE_NONE, false);
    p.biased.DepthBias = 100;
    p.biased.SlopeScaledDepthBias = 0.75f;
    p.biased.DepthBiasClamp = 0.0f;

    p.lay = depth(true, true, D3D12_COMPARISON_FUNC_GREATER_EQUAL);
    p.test = depth(true, false, D3D12_COMPARISON_FUNC_GREATER_EQUAL);
    p.always = depth(true, true, D3D12_COMPARISON_FUNC_ALWAYS);
    p.less = depth(true, true, D3D12_COMPARISON_FUNC_LESS);
    p.off = depth(false, false, D3D12_COMPARISON_FUNC_ALWAYS);
    p.over = depth(true, false, D3D12_COMPARISON_FUNC_LESS);

    p.opaque = defaultBlend();
    p.transmission = blendPreset(D3D12_BLEND_ONE, D3D12_BLEND_SRC1_COLOR, D3D12_BLEND_OP_ADD, kAll);
    p.factorMix = blendPreset(D3D12_BLEND_INV_BLEND_FACTOR, D3D12_BLEND_BLEND_FACTOR, D3D12_BLEND_OP_ADD, kColour);
    p.alphaOverColour = blendPreset(D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_OP_ADD, kColour);
    p.alphaOver = blendPreset(D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_OP_ADD, kAll);
    p.alphaOver.IndependentBlendEnable = TRUE;
    p.additiveColour = blendPreset(D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_OP_ADD, kColour);
    p.additive = blendPreset(D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_OP_ADD, kAll);
    p.additive.RenderTarget[0].SrcBlendAlpha = D3D12_BLEND_ONE;
    p.premultipliedOver = blendPreset(D3D12_BLEND_ONE, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_OP_ADD, kAll);
    p.premultipliedOver.RenderTarget[0].SrcBlendAlpha = D3D12_BLEND_ONE;
    p.premultipliedOver.RenderTarget[0].DestBlendAlpha = D3D12_BLEND_INV_SRC_ALPHA;
    p.premultipliedOverColour = blendPreset(D3D12_BLEND_ONE, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_OP_ADD, kColour);
    p.reverseSubtract = blendPreset(D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_OP_REV_SUBTRACT, kColour);
    p.colourReplace = blendPreset(D3D12_BLEND_ONE, D3D12_BLEND_ZERO, D3D12_BLEND_OP_ADD, kColour);

    constexpr D3D12_TEXTURE_ADDRESS_MODE kModes[3] = {D3D12_TEXTURE_ADDRESS_MODE_WRAP, D3D12_TEXTURE_ADDRESS_MODE_CLAMP,
                                                      D3D12_TEXTURE_ADDRESS_MODE_MIRROR};
    for (size_t i = 0; i < p.materialSamplers.size(); ++i) {
        D3D12_SAMPLER_DESC desc{};
        desc.Filter = D3D12_FILTER_ANISOTROPIC;
        desc.AddressU = kModes[i / 3];
        desc.AddressV = kModes[i % 3];
        desc.AddressW = D3D12_TEXTURE_ADDRESS_MODE_WRAP;
        desc.MaxAnisotropy = 16;
        desc.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
        desc.MaxLOD = FLT_MAX;
        p.materialSamplers[i] = gpu.createSampler(desc);
        if (p.materialSamplers[i] == 0)
            return false;
    }
    p.linearClampMips = gpu.createSampler(clampSampler(D3D12_FILTER_MIN_MAG_MIP_LINEAR, FLT_MAX));
    if (p.linearClampMips == 0)
        return false;
    p.linearClampNoMips = gpu.createSampler(clampSampler(D3D12_FILTER_MIN_MAG_MIP_LINEAR, 0.0f));
    if (p.linearClampNoMips == 0)
        return false;
    D3D12_SAMPLER_DESC compare = clampSampler(D3D12_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT, 0.0f);
    compare.ComparisonFunc = D3D12_COMPARISON_FUNC_LESS_EQUAL;
    p.shadowCompare = gpu.createSampler(compare);
    return p.shadowCompare != 0;
}

} // namespace qv
