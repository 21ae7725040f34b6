#include "render/d3d12/pipelines/d3d12_mip_chain.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_program.h"

#include <algorithm>
#include <array>
#include <cfloat>

namespace qv {

namespace {

// Root parameters of the shared root signature: b0's view, the texture and sampler tables.
constexpr UINT kBlockParameter = 0;
constexpr UINT kTextureTable = 11;
constexpr UINT kSamplerTable = 13;

D3D12PipelineDesc chainPipeline(const D3D12Program& vertex, const D3D12Program& pixel, DXGI_FORMAT format,
                                uint32_t targets)
{
    D3D12PipelineDesc desc;
    desc.vertexProgram = vertex.id;
    desc.pixelProgram = pixel.id;
    desc.raster.FillMode = D3D12_FILL_MODE_SOLID;
    desc.raster.CullMode = D3D12_CULL_MODE_NONE;
    desc.raster.DepthClipEnable = TRUE;
    for (D3D12_RENDER_TARGET_BLEND_DESC& t : desc.blend.RenderTarget) {
        t.SrcBlend = t.SrcBlendAlpha = D3D12_BLEND_ONE;
        t.DestBlend = t.DestBlendAlpha = D3D12_BLEND_ZERO;
        t.BlendOp = t.BlendOpAlpha = D3D12_BLEND_OP_ADD;
        t.LogicOp = D3D12_LOGIC_OP_NOOP;
        t.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    }
    desc.targetCount = targets;
    for (uint32_t i = 0; i < targets; ++i)
        desc.targetFormats[i] = format;
    desc.sampleCount = 1;
    desc.topologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    desc.clearPadding();
    return desc;
}

bool sameShape(const D3D12Texture& a, const D3D12Texture& b)
{
    return a.width == b.width && a.height == b.height && a.mipLevels == b.mipLevels && a.slices == b.slices &&
           a.format == b.format && a.layout == b.layout && a.sync == b.sync && a.access == b.access;
}

} // namespace

void D3D12MipChain::setPrograms(const D3D12Program* vertex, const D3D12Program* pixel, uint32_t sampler,
                                const D3D12Program* threePixel)
{
    vertex_ = vertex;
    pixel_ = pixel;
    threePixel_ = threePixel;
    sampler_ = sampler;
}

uint32_t D3D12MipChain::makeSampler(D3D12Gpu& gpu)
{
    D3D12_SAMPLER_DESC desc{};
    desc.Filter = D3D12_FILTER_MIN_MAG_LINEAR_MIP_POINT;
    desc.AddressU = desc.AddressV = desc.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    desc.MaxAnisotropy = 1;
    desc.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    desc.MinLOD = 0;
    desc.MaxLOD = FLT_MAX;
    return gpu.createSampler(desc);
}

uint32_t D3D12MipChain::levelsFor(uint32_t side)
{
    uint32_t levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

bool D3D12MipChain::drawLevel(D3D12Gpu& gpu, ID3D12GraphicsCommandList7* list, ID3D12PipelineState* pipeline,
                              D3D12_GPU_DESCRIPTOR_HANDLE samplerTable, std::span<D3D12Texture* const> textures,
                              uint32_t i)
{
    const uint32_t count = uint32_t(textures.size());
    D3D12_CPU_DESCRIPTOR_HANDLE ringCpu{};
    D3D12_GPU_DESCRIPTOR_HANDLE table{};
    if (!gpu.allocRingViews(count, &ringCpu, &table))
        return false;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t view = gpu.makeLevelShaderView(*textures[k], i - 1);
        if (view == 0)
            return false;
        // The ring holds its own copy of the view, so the slot goes back at once.
        const D3D12_CPU_DESCRIPTOR_HANDLE into{ringCpu.ptr + size_t(k) * gpu.viewIncrement()};
        gpu.device()->CopyDescriptorsSimple(1, into, gpu.viewHandle(view), D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        gpu.giveShaderView(view);
    }

    const D3D12Texture& texture = *textures.front();
    const uint32_t w = std::max(1u, texture.width >> i);
    const uint32_t h = std::max(1u, texture.height >> i);
    const D3D12_VIEWPORT viewport{0, 0, float(w), float(h), 0, 1};
    const D3D12_RECT scissor{0, 0, LONG(w), LONG(h)};
    list->RSSetViewports(1, &viewport);
    list->RSSetScissorRects(1, &scissor);
    list->SetPipelineState(pipeline);
    list->SetGraphicsRootDescriptorTable(kTextureTable, table);
    list->SetGraphicsRootDescriptorTable(kSamplerTable, samplerTable);
    list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const float above[2] = {float(std::max(1u, texture.width >> (i - 1))),
                            float(std::max(1u, texture.height >> (i - 1)))};
    for (uint32_t u = 0; u < texture.slices; ++u) {
        std::array<uint32_t, kMostTogether> targets{};
        std::array<D3D12_CPU_DESCRIPTOR_HANDLE, kMostTogether> handles{};
        bool made = true;
        for (uint32_t k = 0; k < count && made; ++k) {
            targets[k] = gpu.makeSliceTargetView(*textures[k], u, i);
            made = targets[k] != 0;
            if (made)
                handles[k] = gpu.targetHandle(targets[k]);
        }
        if (made) {
            const float block[8] = {float(w), float(h), 0, float(u), above[0], above[1], 0, 0};
            list->SetGraphicsRootConstantBufferView(kBlockParameter, gpu.uploadConstants(block, sizeof block, 0));
            list->OMSetRenderTargets(count, handles.data(), FALSE, nullptr);
            list->DrawInstanced(3, 1, 0, 0);
        }
        for (uint32_t k = 0; k < count; ++k)
            if (targets[k] != 0)
                gpu.giveTargetView(targets[k]);
        if (!made)
            return false;
    }
    return true;
}

bool D3D12MipChain::make(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState, D3D12Texture& texture)
{
    D3D12Texture* const one[1] = {&texture};
    return drawChains(gpu, pipelines, drawState, one, pixel_);
}

bool D3D12MipChain::makeThree(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                              const std::array<D3D12Texture*, 3>& textures)
{
    const bool alike = threePixel_ && textures[0]->resource && textures[1]->resource && textures[2]->resource &&
                       sameShape(*textures[0], *textures[1]) && sameShape(*textures[0], *textures[2]);
    if (alike)
        return drawChains(gpu, pipelines, drawState, textures, threePixel_);
    bool drawn = true;
    for (D3D12Texture* texture : textures)
        drawn = make(gpu, pipelines, drawState, *texture) && drawn;
    return drawn;
}

bool D3D12MipChain::drawChains(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                               std::span<D3D12Texture* const> textures, const D3D12Program* pixel)
{
    D3D12Texture& first = *textures.front();
    if (!vertex_ || !pixel || !first.resource)
        return first.mipLevels < 2;
    if (first.mipLevels < 2)
        return true;
    gpu.openCommandList();
    std::string failure;
    ID3D12PipelineState* pipeline = pipelines.graphicsPipeline(
        chainPipeline(*vertex_, *pixel, first.format, uint32_t(textures.size())), &failure);
    if (!pipeline) {
        reason_ = failure;
        return false;
    }
    ID3D12GraphicsCommandList7* list = gpu.list();
    // The whole texture is in its recorded state; each level leaves it for its own. The
    // textures drawn together share theirs.
    const D3D12_BARRIER_LAYOUT layout = first.layout;
    const D3D12_BARRIER_SYNC sync = first.sync;
    const D3D12_BARRIER_ACCESS access = first.access;
    const auto eachBarrier = [&](uint32_t mip, D3D12_BARRIER_LAYOUT fromLayout, D3D12_BARRIER_SYNC fromSync,
                                 D3D12_BARRIER_ACCESS fromAccess, D3D12_BARRIER_LAYOUT toLayout,
                                 D3D12_BARRIER_SYNC toSync, D3D12_BARRIER_ACCESS toAccess) {
        for (D3D12Texture* texture : textures)
            gpu.queueMipBarrier(*texture, mip, fromLayout, fromSync, fromAccess, toLayout, toSync, toAccess);
    };
    if (layout != D3D12_BARRIER_LAYOUT_SHADER_RESOURCE)
        eachBarrier(0, layout, sync, access, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE, D3D12_BARRIER_SYNC_ALL_SHADING,
                    D3D12_BARRIER_ACCESS_SHADER_RESOURCE);
    std::array<uint32_t, 16> samplers{};
    samplers[0] = sampler_;
    const D3D12_GPU_DESCRIPTOR_HANDLE samplerTable = drawState.samplerTable(samplers);

    bool drawn = true;
    for (uint32_t i = 1; i < first.mipLevels; ++i) {
        if (!drawn) {
            // A level the chain did not reach keeps what it held; its layout joins the rest,
            // so that the whole texture is in one recorded state afterwards.
            eachBarrier(i, layout, sync, access, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE, D3D12_BARRIER_SYNC_ALL_SHADING,
                        D3D12_BARRIER_ACCESS_SHADER_RESOURCE);
            continue;
        }
        eachBarrier(i, layout, sync, access, D3D12_BARRIER_LAYOUT_RENDER_TARGET, D3D12_BARRIER_SYNC_RENDER_TARGET,
                    D3D12_BARRIER_ACCESS_RENDER_TARGET);
        gpu.flushBarriers();
        drawn = drawLevel(gpu, list, pipeline, samplerTable, textures, i);
        // The level is read by the next one.
        eachBarrier(i, D3D12_BARRIER_LAYOUT_RENDER_TARGET, D3D12_BARRIER_SYNC_RENDER_TARGET,
                    D3D12_BARRIER_ACCESS_RENDER_TARGET, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE,
                    D3D12_BARRIER_SYNC_ALL_SHADING, D3D12_BARRIER_ACCESS_SHADER_RESOURCE);
    }
    gpu.flushBarriers();
    for (D3D12Texture* texture : textures) {
        texture->layout = D3D12_BARRIER_LAYOUT_SHADER_RESOURCE;
        texture->sync = D3D12_BARRIER_SYNC_ALL_SHADING;
        texture->access = D3D12_BARRIER_ACCESS_SHADER_RESOURCE;
    }
    // The list's pipeline, tables and targets are no longer the draw state's.
    gpu.rebindHeaps();
    chainsMade_ += textures.size();
    return drawn;
}

bool D3D12MipChain::makeSquareArray(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                    D3D12Texture& slot, uint32_t side, uint32_t layers, uint32_t format,
                                    const uint32_t* words, size_t stride, std::string& reason)
{
    D3D12TextureDesc desc;
    desc.width = desc.height = side;
    desc.slices = layers;
    desc.mipLevels = levelsFor(side);
    desc.format = DXGI_FORMAT(format);
    desc.shaderView = true;
    desc.renderTarget = true;
    if (!gpu.createCommittedTexture(desc, slot, &reason))
        return false;
    for (uint32_t i = 0; i < layers; ++i)
        gpu.uploadTexels(slot, words + i * stride, int32_t(side * 4), 0, 0, side, side, 4, i * desc.mipLevels);
    if (!make(gpu, pipelines, drawState, slot)) {
        reason = "its mip chain was not made: " + reason_;
        return false;
    }
    return true;
}

void D3D12MipChain::patchTexture(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                 D3D12Texture& texture, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                 const void* source, uint32_t rowLength, uint32_t bytesPerTexel, bool remake,
                                 std::string& groundReason)
{
    if (width == 0 || height == 0 || !texture.resource)
        return;
    const auto* first = static_cast<const uint8_t*>(source) + size_t(bytesPerTexel) * (size_t(rowLength) * y + x);
    gpu.uploadTexels(texture, first, int32_t(rowLength * bytesPerTexel), x, y, width, height, bytesPerTexel, 0);
    if (remake && !make(gpu, pipelines, drawState, texture))
        groundReason = "a patched texture's mip chain was not made again: " + reason_;
}

} // namespace qv
