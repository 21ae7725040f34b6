#include "render/d3d12/device/d3d12_gpu.h"

namespace qv {

uint32_t D3D12Gpu::makeSliceTargetView(const D3D12Texture& texture, uint32_t slice, uint32_t level)
{
    if (!texture.resource)
        return 0;
    const uint32_t slot = takeSlot(Heap::Targets);
    if (slot == 0)
        return 0;
    D3D12_RENDER_TARGET_VIEW_DESC view{};
    view.Format = texture.format;
    view.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DARRAY;
    view.Texture2DArray = {level, slice, 1, 0};
    device_->CreateRenderTargetView(texture.resource.Get(), &view, targetHandle(slot));
    return slot;
}

uint32_t D3D12Gpu::makeSliceDepthView(const D3D12Texture& texture, uint32_t slice)
{
    if (!texture.resource)
        return 0;
    const uint32_t slot = takeSlot(Heap::Depth);
    if (slot == 0)
        return 0;
    D3D12_DEPTH_STENCIL_VIEW_DESC view{};
    view.Format = texture.depthViewFormat != DXGI_FORMAT_UNKNOWN ? texture.depthViewFormat : texture.format;
    view.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DARRAY;
    view.Texture2DArray = {0, slice, 1};
    device_->CreateDepthStencilView(texture.resource.Get(), &view, depthHandle(slot));
    return slot;
}

uint32_t D3D12Gpu::makeLevelShaderView(const D3D12Texture& texture, uint32_t level)
{
    if (!texture.resource)
        return 0;
    const uint32_t slot = takeSlot(Heap::Views);
    if (slot == 0)
        return 0;
    D3D12_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = texture.format;
    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.Texture2DArray = {level, 1, 0, texture.slices, 0, 0.0f};
    device_->CreateShaderResourceView(texture.resource.Get(), &view, viewHandle(slot));
    return slot;
}

} // namespace qv
