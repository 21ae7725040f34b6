#include "platform/gfx/vk/vulkan_d3d12_states.h"

#include "platform/gfx/format.h"

#include <algorithm>
#include <map>

namespace qv::plat::gfx {

namespace {

D3d11Blend blendOf(D3D12_BLEND blend)
{
    // D3D12_BLEND counts from 1 and skips 12 and 13.
    const int value = int(blend);
    if (value >= 1 && value <= 11)
        return D3d11Blend(value - 1);
    if (value >= 14 && value <= 19)
        return D3d11Blend(value - 3);
    return D3d11Blend::Zero;
}

D3d11BlendOp blendOpOf(D3D12_BLEND_OP op)
{
    return op >= 1 && op <= 5 ? D3d11BlendOp(op - 1) : D3d11BlendOp::Add;
}

D3d11Comparison comparisonOf(D3D12_COMPARISON_FUNC f)
{
    return f >= 1 && f <= 8 ? D3d11Comparison(f - 1) : D3d11Comparison::Always;
}

D3d11StencilFace faceOf(const D3D12_DEPTH_STENCILOP_DESC& d)
{
    const auto op = [](D3D12_STENCIL_OP o) { return o >= 1 && o <= 8 ? D3d11StencilOp(o - 1) : D3d11StencilOp::Keep; };
    return {op(d.StencilFailOp), op(d.StencilDepthFailOp), op(d.StencilPassOp), comparisonOf(d.StencilFunc)};
}

} // namespace

VulkanGraphicsStates graphicsStates(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc, uint32_t topology,
                                    const VulkanTargets& targets, std::vector<D3d11InputElement>& elements)
{
    VulkanGraphicsStates out;
    out.blend.alphaToCoverage = desc.BlendState.AlphaToCoverageEnable;
    out.blend.independentBlend = desc.BlendState.IndependentBlendEnable;
    for (int i = 0; i < 8; ++i) {
        const D3D12_RENDER_TARGET_BLEND_DESC& t = desc.BlendState.RenderTarget[i];
        out.blend.targets[i] = {bool(t.BlendEnable),       blendOf(t.SrcBlend),      blendOf(t.DestBlend),
                                blendOpOf(t.BlendOp),      blendOf(t.SrcBlendAlpha), blendOf(t.DestBlendAlpha),
                                blendOpOf(t.BlendOpAlpha), t.RenderTargetWriteMask};
    }
    const D3D12_RASTERIZER_DESC& r = desc.RasterizerState;
    out.rasterizer.fill = r.FillMode == D3D12_FILL_MODE_WIREFRAME ? D3d11Fill::Wireframe : D3d11Fill::Solid;
    out.rasterizer.cull = r.CullMode == D3D12_CULL_MODE_NONE    ? D3d11Cull::None
                          : r.CullMode == D3D12_CULL_MODE_FRONT ? D3d11Cull::Front
                                                                : D3d11Cull::Back;
    out.rasterizer.frontCounterClockwise = r.FrontCounterClockwise;
    out.rasterizer.depthBias = r.DepthBias;
    out.rasterizer.depthBiasClamp = r.DepthBiasClamp;
    out.rasterizer.slopeScaledDepthBias = r.SlopeScaledDepthBias;
    out.rasterizer.depthClip = r.DepthClipEnable;
    out.rasterizer.scissor = true; // Direct3D 12 always cuts to the scissor rectangle
    const D3D12_DEPTH_STENCIL_DESC& d = desc.DepthStencilState;
    out.depthStencil.depthTest = d.DepthEnable;
    out.depthStencil.depthWrite = d.DepthWriteMask == D3D12_DEPTH_WRITE_MASK_ALL;
    out.depthStencil.depthFunction = comparisonOf(d.DepthFunc);
    out.depthStencil.stencil = d.StencilEnable;
    out.depthStencil.stencilReadMask = d.StencilReadMask;
    out.depthStencil.stencilWriteMask = d.StencilWriteMask;
    out.depthStencil.front = faceOf(d.FrontFace);
    out.depthStencil.back = faceOf(d.BackFace);
    out.sampleMask = desc.SampleMask;
    out.topology = topology <= uint32_t(D3d11Topology::TriangleStrip) ||
                           patchControlPoints(D3d11Topology(std::min(topology, 255u)))
                       ? D3d11Topology(topology)
                       : D3d11Topology::Undefined;
    // Appended elements follow the one before them in their slot.
    elements.clear();
    std::map<uint32_t, uint32_t> next;
    for (UINT i = 0; i < desc.InputLayout.NumElements; ++i) {
        const D3D12_INPUT_ELEMENT_DESC& e = desc.InputLayout.pInputElementDescs[i];
        const uint32_t offset = e.AlignedByteOffset == D3D12_APPEND_ALIGNED_ELEMENT ? next[e.InputSlot]
                                                                                    : e.AlignedByteOffset;
        next[e.InputSlot] = offset + formatInfo(e.Format).blockBytes;
        elements.push_back({e.SemanticName ? e.SemanticName : "", e.SemanticIndex, e.Format, e.InputSlot, offset,
                            e.InputSlotClass == D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA, e.InstanceDataStepRate});
    }
    out.elements = &elements;
    out.targets = targets;
    return out;
}

void appendDrawnStates(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc, const VulkanTargets& targets,
                       std::vector<uint8_t>& key)
{
    const auto add = [&key](uint32_t value) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        key.insert(key.end(), bytes, bytes + sizeof value);
    };
    const D3D12_BLEND_DESC& blend = desc.BlendState;
    add(uint32_t(blend.AlphaToCoverageEnable != 0));
    for (uint32_t i = 0; i < kTargetSlots; ++i) {
        if (targets.colour[i] == VK_FORMAT_UNDEFINED) {
            add(0);
            continue;
        }
        const D3D12_RENDER_TARGET_BLEND_DESC& t = blend.RenderTarget[blend.IndependentBlendEnable ? i : 0];
        add(1);
        add(uint32_t(t.BlendEnable != 0));
        if (t.BlendEnable) {
            for (const uint32_t part :
                 {uint32_t(t.SrcBlend), uint32_t(t.DestBlend), uint32_t(t.BlendOp), uint32_t(t.SrcBlendAlpha),
                  uint32_t(t.DestBlendAlpha), uint32_t(t.BlendOpAlpha)})
                add(part);
        }
        add(t.RenderTargetWriteMask & 0xFu);
    }
    const D3D12_DEPTH_STENCIL_DESC& d = desc.DepthStencilState;
    const bool depth = targets.depth != VK_FORMAT_UNDEFINED;
    const bool tested = depth && d.DepthEnable;
    const bool stencil = depth && d.StencilEnable;
    add(uint32_t(tested));
    if (tested) {
        add(uint32_t(d.DepthWriteMask == D3D12_DEPTH_WRITE_MASK_ALL));
        add(uint32_t(d.DepthFunc));
    }
    add(uint32_t(stencil));
    if (stencil) {
        add(d.StencilReadMask);
        add(d.StencilWriteMask);
        for (const D3D12_DEPTH_STENCILOP_DESC& face : {d.FrontFace, d.BackFace})
            for (const uint32_t part : {uint32_t(face.StencilFailOp), uint32_t(face.StencilDepthFailOp),
                                        uint32_t(face.StencilPassOp), uint32_t(face.StencilFunc)})
                add(part);
    }
}

D3d11SamplerDesc samplerOf(const D3D12_SAMPLER_DESC& desc)
{
    D3d11SamplerDesc out;
    // The filter's bits: mip linear 0x1, magnification 0x4, minification 0x10, anisotropic
    // 0x40, comparison 0x80.
    const uint32_t filter = desc.Filter;
    const bool comparison = (filter & 0x180) == 0x80;
    if (filter & 0x40)
        out.filter = comparison ? D3d11Filter::ComparisonAnisotropic : D3d11Filter::Anisotropic;
    else if ((filter & 0x15) == 0)
        out.filter = comparison ? D3d11Filter::ComparisonPoint : D3d11Filter::Point;
    else if ((filter & 0x15) == 0x14 && !comparison)
        out.filter = D3d11Filter::MinMagLinearMipPoint;
    else
        out.filter = comparison ? D3d11Filter::ComparisonLinear : D3d11Filter::Linear;
    const auto address = [](D3D12_TEXTURE_ADDRESS_MODE m) {
        return m >= 1 && m <= 5 ? D3d11Address(m - 1) : D3d11Address::Clamp;
    };
    out.addressU = address(desc.AddressU);
    out.addressV = address(desc.AddressV);
    out.addressW = address(desc.AddressW);
    out.mipLodBias = desc.MipLODBias;
    out.maxAnisotropy = desc.MaxAnisotropy;
    out.comparison = comparisonOf(desc.ComparisonFunc);
    std::copy(std::begin(desc.BorderColor), std::end(desc.BorderColor), out.border);
    out.minLod = desc.MinLOD;
    out.maxLod = desc.MaxLOD;
    return out;
}

} // namespace qv::plat::gfx
