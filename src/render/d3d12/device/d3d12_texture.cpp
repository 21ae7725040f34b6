#include "render/d3d12/device/d3d12_texture.h"

#include "render/d3d12/device/d3d12_gpu.h"

#include <utility>

namespace qv {

D3D12Texture& D3D12Texture::operator=(D3D12Texture&& other) noexcept
{
    if (this != &other) {
        reset();
        takeFrom(other);
    }
    return *this;
}

void D3D12Texture::reset()
{
    if (owner) {
        owner->freeViews(*this);
        D3D12Held<IUnknown> companion;
        if (heapIndex >= 0) {
            companion = owner->freePlacedBlock({heapIndex, heapOffset, heapOrder});
            heapIndex = -1;
        }
        if (resource)
            owner->releaseLater(std::move(resource), std::move(companion));
    }
    resource.Reset();
    owner = nullptr;
}

void D3D12Texture::takeFrom(D3D12Texture& other)
{
    resource = std::move(other.resource);
    format = other.format;
    width = other.width;
    height = other.height;
    mipLevels = other.mipLevels;
    slices = other.slices;
    samples = other.samples;
    layout = other.layout;
    sync = other.sync;
    access = other.access;
    shaderViewSlot = std::exchange(other.shaderViewSlot, 0);
    targetViewSlot = std::exchange(other.targetViewSlot, 0);
    depthViewSlot = std::exchange(other.depthViewSlot, 0);
    depthViewFormat = other.depthViewFormat;
    viewOnly = std::exchange(other.viewOnly, false);
    gpuAddress = std::exchange(other.gpuAddress, 0);
    isBuffer = std::exchange(other.isBuffer, false);
    byteSize = other.byteSize;
    stride = other.stride;
    unorderedViewSlot = std::exchange(other.unorderedViewSlot, 0);
    depth = other.depth;
    accelerationStructure = std::exchange(other.accelerationStructure, false);
    heapIndex = std::exchange(other.heapIndex, -1);
    heapOffset = other.heapOffset;
    heapOrder = other.heapOrder;
    owner = std::exchange(other.owner, nullptr);
}

D3D12TextureDesc readableDepthDesc(uint32_t width, uint32_t height, uint32_t slices, float clearDepth)
{
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.slices = slices;
    desc.format = DXGI_FORMAT_R32_TYPELESS;
    desc.depth = true;
    desc.depthViewFormat = DXGI_FORMAT_D32_FLOAT;
    desc.shaderView = true;
    desc.shaderViewFormat = DXGI_FORMAT_R32_FLOAT;
    desc.clearDepth = clearDepth;
    return desc;
}

} // namespace qv
