#include "render/d3d12/pipelines/d3d12_fixed_states.h"

#include "render/d3d12/device/d3d12_device_door.h"

#include <cfloat>

namespace qv {

namespace {

constexpr D3D12_RENDER_TARGET_BLEND_DESC kDefaultTarget{FALSE,
                                                        FALSE,
                                                        D3D12_BLEND_ONE,
                                                        D3D12_BLEND_ZERO,
                                                        D3D12_BLEND_OP_ADD,
                                                        D3D12_BLEND_ONE,
                                                        D3D12_BLEND_ZERO,
                                                        D3D12_BLEND_OP_ADD,
                                                        D3D12_LOGIC_OP_NOOP,
                                                        D3D12_COLOR_WRITE_ENABLE_ALL};

D3D12_BLEND_DESC blendOf(bool independent, const D3D12_RENDER_TARGET_BLEND_DESC& first,
                         const D3D12_RENDER_TARGET_BLEND_DESC& others)
{
    D3D12_BLEND_DESC desc{};
    desc.AlphaToCoverageEnable = FALSE;
    desc.IndependentBlendEnable = independent;
    desc.RenderTarget[0] = first;
    for (int i = 1; i < D3D12_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        desc.RenderTarget[i] = others;
    return desc;
}

D3D12_RENDER_TARGET_BLEND_DESC blending(D3D12_BLEND source, D3D12_BLEND destination, D3D12_BLEND_OP op)
{
    D3D12_RENDER_TARGET_BLEND_DESC target = kDefaultTarget;
    target.BlendEnable = TRUE;
    target.SrcBlend = source;
    target.DestBlend = destination;
    target.BlendOp = op;
    return target;
}

struct Equation {
    D3D12_BLEND source;
    D3D12_BLEND destination;
    D3D12_BLEND_OP op;
};

// Modes 1 to 4 of each family; mode 0 of the console's is blending off.
constexpr Equation kConsole[5] = {{D3D12_BLEND_ONE, D3D12_BLEND_ZERO, D3D12_BLEND_OP_ADD},
                                  {D3D12_BLEND_BLEND_FACTOR, D3D12_BLEND_BLEND_FACTOR, D3D12_BLEND_OP_ADD},
                                  {D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_OP_ADD},
                                  {D3D12_BLEND_ONE, D3D12_BLEND_ONE, D3D12_BLEND_OP_REV_SUBTRACT},
                                  {D3D12_BLEND_BLEND_FACTOR, D3D12_BLEND_ONE, D3D12_BLEND_OP_ADD}};
constexpr Equation kAlphaWeighted[5] = {{D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_OP_ADD},
                                        {D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_OP_ADD},
                                        {D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_ONE, D3D12_BLEND_OP_ADD},
                                        {D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_ONE, D3D12_BLEND_OP_REV_SUBTRACT},
                                        {D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_ONE, D3D12_BLEND_OP_ADD}};

D3D12_SAMPLER_DESC clampSampler(D3D12_FILTER filter)
{
    D3D12_SAMPLER_DESC desc{};
    desc.Filter = filter;
    desc.AddressU = desc.AddressV = desc.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    desc.MipLODBias = 0;
    desc.MaxAnisotropy = 1;
    desc.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    desc.MinLOD = 0;
    desc.MaxLOD = FLT_MAX;
    return desc;
}

} // namespace

void createFixedStates(D3D12Gpu& gpu, D3D12FixedStates& s)
{
    s.opaqueBlend = blendOf(false, kDefaultTarget, kDefaultTarget);
    D3D12_RENDER_TARGET_BLEND_DESC silent = kDefaultTarget;
    silent.RenderTargetWriteMask = 0;
    s.noColourBlend = blendOf(false, silent, silent);
    const D3D12_RENDER_TARGET_BLEND_DESC premultiplied = blending(D3D12_BLEND_ONE, D3D12_BLEND_INV_SRC_ALPHA,
                                                                  D3D12_BLEND_OP_ADD);
    s.premultipliedBlend = blendOf(false, premultiplied, premultiplied);
    for (int mode = 0; mode < 5; ++mode) {
        const Equation& c = kConsole[mode];
        s.consoleBlend[size_t(mode)] = blendOf(
            true, mode == 0 ? kDefaultTarget : blending(c.source, c.destination, c.op), kDefaultTarget);
        const Equation& a = kAlphaWeighted[mode];
        s.alphaWeightedBlend[size_t(mode)] = blendOf(true, blending(a.source, a.destination, a.op), kDefaultTarget);
    }

    // The stencil plane holds the console's mask bit, the draw's set bit its reference: a
    // draw that checks the mask touches only pixels whose bit is 0 (EQUAL to a reference
    // of 0, below a reference of 1), and every pixel drawn stores the reference.
    for (int check = 0; check < 2; ++check)
        for (int set = 0; set < 2; ++set)
            for (int depth = 0; depth < 3; ++depth) {
                D3D12_DEPTH_STENCIL_DESC& d = s.maskDepth[maskDepthIndex(set, depth, check != 0)];
                d.DepthEnable = depth != 0;
                d.DepthWriteMask = depth == 1 ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
                d.DepthFunc = D3D12_COMPARISON_FUNC_GREATER_EQUAL; // the planes clear depth to 0
                d.StencilEnable = TRUE;
                d.StencilReadMask = 0xFF;
                d.StencilWriteMask = 0xFF;
                const D3D12_COMPARISON_FUNC test = check == 0 ? D3D12_COMPARISON_FUNC_ALWAYS
                                                   : set == 0 ? D3D12_COMPARISON_FUNC_EQUAL
                                                              : D3D12_COMPARISON_FUNC_GREATER;
                d.FrontFace = {D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_REPLACE, test};
                d.BackFace = d.FrontFace;
            }
    s.noDepth = {};
    s.noDepth.DepthEnable = FALSE;
    s.noDepth.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ZERO;
    s.noDepth.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
    s.noDepth.StencilEnable = FALSE;
    s.noDepth.StencilReadMask = 0xFF;
    s.noDepth.StencilWriteMask = 0xFF;
    s.noDepth.FrontFace = {D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP,
                           D3D12_COMPARISON_FUNC_ALWAYS};
    s.noDepth.BackFace = s.noDepth.FrontFace;

    s.solidRaster = {};
    s.solidRaster.FillMode = D3D12_FILL_MODE_SOLID;
    s.solidRaster.CullMode = D3D12_CULL_MODE_NONE;
    s.solidRaster.FrontCounterClockwise = FALSE;
    s.solidRaster.DepthClipEnable = FALSE;
    s.solidRaster.MultisampleEnable = FALSE;
    s.solidRaster.AntialiasedLineEnable = FALSE;
    s.solidRaster.ForcedSampleCount = 0;
    s.solidRaster.ConservativeRaster = D3D12_CONSERVATIVE_RASTERIZATION_MODE_OFF;

    s.pointClampSampler = gpu.createSampler(clampSampler(D3D12_FILTER_MIN_MAG_MIP_POINT));
    s.linearClampSampler = gpu.createSampler(clampSampler(D3D12_FILTER_MIN_MAG_MIP_LINEAR));
    s.cullBackRaster = s.solidRaster;
    s.cullBackRaster.CullMode = D3D12_CULL_MODE_BACK;
}

FixedState copyFixedState(const D3D12FixedStates& states)
{
    return {states.solidRaster, states.consoleBlend[0], states.linearClampSampler};
}

} // namespace qv
