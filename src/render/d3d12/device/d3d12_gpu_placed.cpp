// Plain shader-read textures placed in the device layer's shared 64 MiB heaps, in blocks
// of the buddy allocator: one that fits in 16 small tiles takes a 4 KiB-aligned block,
// any other the smallest power-of-two block that holds it, up to 8 MiB.

#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/device/d3d12_stopwatch.h"

namespace qv {

namespace {

struct Tile {
    uint32_t width;
    uint32_t height;
};

// The texels of one 4 KiB tile; none for formats without a small-resource shape.
Tile smallTile(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
    case DXGI_FORMAT_R32G32B32A32_UINT: return {16, 16};
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
    case DXGI_FORMAT_R16G16B16A16_UNORM:
    case DXGI_FORMAT_R32G32_FLOAT: return {32, 16};
    case DXGI_FORMAT_R10G10B10A2_UNORM:
    case DXGI_FORMAT_R11G11B10_FLOAT:
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_R16G16_FLOAT:
    case DXGI_FORMAT_R32_FLOAT:
    case DXGI_FORMAT_R32_UINT:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB: return {32, 32};
    case DXGI_FORMAT_R8G8_UNORM:
    case DXGI_FORMAT_R16_FLOAT:
    case DXGI_FORMAT_R16_UNORM:
    case DXGI_FORMAT_R16_UINT:
    case DXGI_FORMAT_B5G6R5_UNORM:
    case DXGI_FORMAT_B5G5R5A1_UNORM: return {64, 32};
    case DXGI_FORMAT_R8_UNORM:
    case DXGI_FORMAT_R8_UINT:
    case DXGI_FORMAT_A8_UNORM: return {64, 64};
    default: return {0, 0};
    }
}

constexpr uint64_t kSmallAlignment = 4096;

} // namespace

bool D3D12Gpu::createPlacedTexture(const D3D12TextureDesc& d, D3D12Texture& out)
{
    const D3D12Stopwatch watch;
    const uint32_t levels = d.mipLevels < 2 ? 1 : d.mipLevels;
    const Tile tile = smallTile(d.format);
    const bool small = levels == 1 && tile.width != 0 &&
                       uint64_t((d.height + tile.height - 1) / tile.height) *
                               ((d.width + tile.width - 1) / tile.width) <=
                           16;
    D3D12_RESOURCE_DESC desc{};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Alignment = small ? kSmallAlignment : 0;
    desc.Width = d.width;
    desc.Height = d.height;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = UINT16(levels);
    desc.Format = d.format;
    desc.SampleDesc.Count = 1;
    desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    D3D12_RESOURCE_ALLOCATION_INFO info = device_->GetResourceAllocationInfo(0, 1, &desc);
    if (small && (info.SizeInBytes == UINT64_MAX || info.Alignment != kSmallAlignment)) {
        desc.Alignment = 0;
        info = device_->GetResourceAllocationInfo(0, 1, &desc);
    }
    if (info.SizeInBytes == UINT64_MAX)
        return false;
    const uint64_t need = std::max<uint64_t>(info.SizeInBytes, desc.Alignment);
    uint32_t order = 0;
    while (order <= D3D12PlacedHeaps::largestTextureOrder && (uint64_t(D3D12PlacedHeaps::pageBytes) << order) < need)
        ++order;
    if (order > D3D12PlacedHeaps::largestTextureOrder)
        return false;

    reclaimPlaced(fence_->GetCompletedValue());
    std::optional<D3D12PlacedBlock> block = placed_.allocate(order);
    if (!block) {
        const D3D12_HEAP_DESC heapDesc{
            D3D12PlacedHeaps::heapBytes,
            {D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 0, 0},
            0,
            D3D12_HEAP_FLAGS(D3D12_HEAP_FLAG_DENY_BUFFERS | D3D12_HEAP_FLAG_DENY_RT_DS_TEXTURES |
                             D3D12_HEAP_FLAG_CREATE_NOT_ZEROED)};
        D3D12Held<ID3D12Heap> heap;
        const D3D12Stopwatch heapWatch;
        const HRESULT made = device_->CreateHeap(&heapDesc, IID_PPV_ARGS(&heap));
        noteSlow(heapWatch.ms(), "heap for placed textures");
        if (FAILED(made))
            return false;
        const int32_t index = placed_.addHeap();
        if (heaps_.size() <= size_t(index))
            heaps_.resize(size_t(index) + 1);
        heaps_[size_t(index)] = std::move(heap);
        block = placed_.allocate(order);
        if (!block)
            return false;
    }

    out = D3D12Texture{};
    D3D12_RESOURCE_DESC1 wide{};
    wide.Dimension = desc.Dimension;
    wide.Alignment = desc.Alignment;
    wide.Width = desc.Width;
    wide.Height = desc.Height;
    wide.DepthOrArraySize = desc.DepthOrArraySize;
    wide.MipLevels = desc.MipLevels;
    wide.Format = desc.Format;
    wide.SampleDesc = desc.SampleDesc;
    wide.Layout = desc.Layout;
    const HRESULT placedResult = device_->CreatePlacedResource2(heaps_[size_t(block->heap)].Get(), block->offset, &wide,
                                                                D3D12_BARRIER_LAYOUT_UNDEFINED, nullptr, 0, nullptr,
                                                                IID_PPV_ARGS(&out.resource));
    if (FAILED(placedResult)) {
        placed_.release(*block, 0); // given back at the next reclaim
        return false;
    }
    out.owner = this;
    out.format = d.format;
    out.width = d.width;
    out.height = d.height;
    out.mipLevels = levels;
    out.layout = D3D12_BARRIER_LAYOUT_UNDEFINED;
    out.heapIndex = block->heap;
    out.heapOffset = block->offset;
    out.heapOrder = block->order;
    out.shaderViewSlot = takeSlot(Heap::Views);
    if (out.shaderViewSlot == 0) {
        out.reset();
        out = D3D12Texture{};
        return false;
    }
    D3D12_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = d.shaderViewFormat != DXGI_FORMAT_UNKNOWN ? d.shaderViewFormat : d.format;
    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.Texture2D.MipLevels = levels;
    device_->CreateShaderResourceView(out.resource.Get(), &view, viewHandle(out.shaderViewSlot));
    ++counters_.placedTextures;
    counters_.placedMs += watch.ms();
    return true;
}

void D3D12Gpu::reclaimPlaced(uint64_t completed)
{
    std::vector<int32_t> released;
    placed_.reclaim(completed, released);
    for (int32_t index : released)
        if (size_t(index) < heaps_.size())
            heaps_[size_t(index)].Reset();
}

D3D12Held<IUnknown> D3D12Gpu::freePlacedBlock(const D3D12PlacedBlock& block)
{
    placed_.release(block, fenceForRelease());
    D3D12Held<IUnknown> heap;
    if (block.heap >= 0 && size_t(block.heap) < heaps_.size() && heaps_[size_t(block.heap)])
        heaps_[size_t(block.heap)].As(&heap);
    return heap;
}

} // namespace qv
