#include "platform/gfx/d3d12_pipeline_stream.h"

#include <cstring>

namespace qv::plat::gfx {

namespace {

template <class T>
T streamValue(const std::vector<uint8_t>& stream, std::size_t at)
{
    T value{};
    std::memcpy(&value, stream.data() + at, sizeof value);
    return value;
}

} // namespace

D3D12_GRAPHICS_PIPELINE_STATE_DESC graphicsOfStream(const std::vector<uint8_t>& stream,
                                                    const std::vector<PipelineSubobject>& subobjects,
                                                    std::string& undrawn)
{
    D3D12_GRAPHICS_PIPELINE_STATE_DESC d{};
    for (D3D12_RENDER_TARGET_BLEND_DESC& t : d.BlendState.RenderTarget)
        t = kOpaqueTargetBlend;
    d.SampleMask = UINT_MAX;
    d.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
    d.RasterizerState.CullMode = D3D12_CULL_MODE_BACK;
    d.RasterizerState.DepthClipEnable = TRUE;
    d.DepthStencilState.DepthEnable = TRUE;
    d.DepthStencilState.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
    d.DepthStencilState.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
    d.DepthStencilState.StencilReadMask = d.DepthStencilState.StencilWriteMask = 0xFF;
    const D3D12_DEPTH_STENCILOP_DESC keep{D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP,
                                          D3D12_COMPARISON_FUNC_ALWAYS};
    d.DepthStencilState.FrontFace = d.DepthStencilState.BackFace = keep;
    d.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    d.SampleDesc.Count = 1;
    undrawn.clear();
    for (const PipelineSubobject& sub : subobjects) {
        const std::size_t at = sub.offset;
        switch (sub.type) {
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_ROOT_SIGNATURE:
            d.pRootSignature = streamValue<ID3D12RootSignature*>(stream, at);
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_VS: d.VS = streamValue<D3D12_SHADER_BYTECODE>(stream, at); break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_PS: d.PS = streamValue<D3D12_SHADER_BYTECODE>(stream, at); break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_DS: d.DS = streamValue<D3D12_SHADER_BYTECODE>(stream, at); break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_HS: d.HS = streamValue<D3D12_SHADER_BYTECODE>(stream, at); break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_GS: d.GS = streamValue<D3D12_SHADER_BYTECODE>(stream, at); break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_STREAM_OUTPUT:
            d.StreamOutput = streamValue<D3D12_STREAM_OUTPUT_DESC>(stream, at);
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_BLEND: d.BlendState = streamValue<D3D12_BLEND_DESC>(stream, at); break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_SAMPLE_MASK: d.SampleMask = streamValue<UINT>(stream, at); break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_RASTERIZER:
            d.RasterizerState = streamValue<D3D12_RASTERIZER_DESC>(stream, at);
            break;
        // The first description's fields begin the second's, its depth-bounds test after them.
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_DEPTH_STENCIL:
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_DEPTH_STENCIL1:
            d.DepthStencilState = streamValue<D3D12_DEPTH_STENCIL_DESC>(stream, at);
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_DEPTH_STENCIL2: {
            // Direct3D 12 gives each face its own masks here; the front face's stand for both.
            const auto d2 = streamValue<D3D12_DEPTH_STENCIL_DESC2>(stream, at);
            const auto face = [](const D3D12_DEPTH_STENCILOP_DESC1& f) {
                return D3D12_DEPTH_STENCILOP_DESC{f.StencilFailOp, f.StencilDepthFailOp, f.StencilPassOp,
                                                  f.StencilFunc};
            };
            d.DepthStencilState = {d2.DepthEnable,
                                   d2.DepthWriteMask,
                                   d2.DepthFunc,
                                   d2.StencilEnable,
                                   UINT8(d2.FrontFace.StencilReadMask),
                                   UINT8(d2.FrontFace.StencilWriteMask),
                                   face(d2.FrontFace),
                                   face(d2.BackFace)};
            break;
        }
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_INPUT_LAYOUT:
            d.InputLayout = streamValue<D3D12_INPUT_LAYOUT_DESC>(stream, at);
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_IB_STRIP_CUT_VALUE:
            d.IBStripCutValue = streamValue<D3D12_INDEX_BUFFER_STRIP_CUT_VALUE>(stream, at);
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_PRIMITIVE_TOPOLOGY:
            d.PrimitiveTopologyType = streamValue<D3D12_PRIMITIVE_TOPOLOGY_TYPE>(stream, at);
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_RENDER_TARGET_FORMATS: {
            const auto formats = streamValue<D3D12_RT_FORMAT_ARRAY>(stream, at);
            d.NumRenderTargets = formats.NumRenderTargets;
            std::memcpy(d.RTVFormats, formats.RTFormats, sizeof d.RTVFormats);
            break;
        }
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_DEPTH_STENCIL_FORMAT:
            d.DSVFormat = streamValue<DXGI_FORMAT>(stream, at);
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_SAMPLE_DESC:
            d.SampleDesc = streamValue<DXGI_SAMPLE_DESC>(stream, at);
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_NODE_MASK: d.NodeMask = streamValue<UINT>(stream, at); break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_FLAGS:
            d.Flags = streamValue<D3D12_PIPELINE_STATE_FLAGS>(stream, at);
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_AS:
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_MS:
            if (streamValue<D3D12_SHADER_BYTECODE>(stream, at).BytecodeLength)
                undrawn = "amplification and mesh programs";
            break;
        default: break;
        }
    }
    return d;
}

} // namespace qv::plat::gfx
