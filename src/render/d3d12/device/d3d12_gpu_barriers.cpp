// The device layer's enhanced barriers: each resource carries the layout, sync and access
// of its last queued use; a use asked for queues a barrier, skips one that would change
// nothing, or merges buffer reads. Queued barriers go out together, buffers in one group
// and textures in another, before anything that depends on them is recorded. The copies,
// readbacks, resolves and clears built on them.

#include "render/d3d12/device/d3d12_gpu.h"

#include "platform/gfx/align_up.h"

namespace qv {

namespace {

bool has(D3D12_BARRIER_ACCESS access, D3D12_BARRIER_ACCESS bit)
{
    return (uint32_t(access) & uint32_t(bit)) != 0;
}

D3D12_BARRIER_SYNC syncOrNone(D3D12_BARRIER_SYNC sync, D3D12_BARRIER_ACCESS access)
{
    return access == D3D12_BARRIER_ACCESS_NO_ACCESS ? D3D12_BARRIER_SYNC_NONE : sync;
}

D3D12_TEXTURE_COPY_LOCATION subresourceOf(ID3D12Resource* resource, uint32_t index)
{
    D3D12_TEXTURE_COPY_LOCATION at{};
    at.pResource = resource;
    at.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    at.SubresourceIndex = index;
    return at;
}

} // namespace

void D3D12Gpu::transition(D3D12Texture& t, const D3D12ResourceState& s)
{
    openCommandList();
    if (t.viewOnly || t.accelerationStructure || !t.resource)
        return;
    if (t.isBuffer) {
        D3D12_BUFFER_BARRIER b{};
        if (t.access == D3D12_BARRIER_ACCESS_NO_ACCESS) {
            b.SyncBefore = D3D12_BARRIER_SYNC_NONE;
            b.AccessBefore = D3D12_BARRIER_ACCESS_NO_ACCESS;
        } else if (has(t.access, D3D12_BARRIER_ACCESS_UNORDERED_ACCESS) ||
                   has(t.access, D3D12_BARRIER_ACCESS_COPY_DEST) || s.writes) {
            b.SyncBefore = t.sync;
            b.AccessBefore = t.access;
        } else {
            // Reads after reads: one state, no barrier.
            t.sync = d3d12_state::syncOf(t.sync, s.sync);
            t.access = d3d12_state::accessOf(t.access, s.access);
            return;
        }
        b.SyncAfter = s.sync;
        b.AccessAfter = s.access;
        b.pResource = t.resource.Get();
        b.Offset = 0;
        b.Size = UINT64_MAX;
        bufferBarriers_.push_back(b);
    } else {
        const bool targetKept = s.layout == D3D12_BARRIER_LAYOUT_RENDER_TARGET ||
                                s.layout == D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE;
        const bool readKept = !has(t.access, D3D12_BARRIER_ACCESS_UNORDERED_ACCESS) &&
                              !has(t.access, D3D12_BARRIER_ACCESS_COPY_DEST) &&
                              !has(t.access, D3D12_BARRIER_ACCESS_RESOLVE_DEST) && !s.writes;
        if (s.layout == t.layout && (targetKept || readKept))
            return;
        D3D12_TEXTURE_BARRIER b{};
        b.LayoutBefore = t.layout;
        b.LayoutAfter = s.layout;
        if (t.layout == D3D12_BARRIER_LAYOUT_UNDEFINED) {
            b.SyncBefore = D3D12_BARRIER_SYNC_NONE;
            b.AccessBefore = D3D12_BARRIER_ACCESS_NO_ACCESS;
        } else {
            b.SyncBefore = syncOrNone(t.sync, t.access);
            b.AccessBefore = t.access;
        }
        b.SyncAfter = syncOrNone(s.sync, s.access);
        b.AccessAfter = s.access;
        b.pResource = t.resource.Get();
        b.Subresources.IndexOrFirstMipLevel = UINT32_MAX;
        b.Flags = D3D12_TEXTURE_BARRIER_FLAG_NONE;
        textureBarriers_.push_back(b);
        t.layout = s.layout;
    }
    t.sync = s.sync;
    t.access = s.access;
    ++counters_.barriersQueued;
}

void D3D12Gpu::flushBarriers()
{
    if (bufferBarriers_.empty() && textureBarriers_.empty())
        return;
    D3D12_BARRIER_GROUP groups[2];
    UINT32 count = 0;
    if (!bufferBarriers_.empty()) {
        groups[count].Type = D3D12_BARRIER_TYPE_BUFFER;
        groups[count].NumBarriers = UINT32(bufferBarriers_.size());
        groups[count].pBufferBarriers = bufferBarriers_.data();
        ++count;
    }
    if (!textureBarriers_.empty()) {
        groups[count].Type = D3D12_BARRIER_TYPE_TEXTURE;
        groups[count].NumBarriers = UINT32(textureBarriers_.size());
        groups[count].pTextureBarriers = textureBarriers_.data();
        ++count;
    }
    list_->Barrier(count, groups);
    bufferBarriers_.clear();
    textureBarriers_.clear();
    ++counters_.flushes;
}

void D3D12Gpu::barrierAfterBuild(D3D12Texture& structure)
{
    if (!structure.resource)
        return;
    D3D12_BUFFER_BARRIER b{};
    b.SyncBefore = D3D12_BARRIER_SYNC_BUILD_RAYTRACING_ACCELERATION_STRUCTURE;
    b.SyncAfter = d3d12_state::syncOf(D3D12_BARRIER_SYNC_BUILD_RAYTRACING_ACCELERATION_STRUCTURE,
                                      D3D12_BARRIER_SYNC_ALL_SHADING);
    b.AccessBefore = D3D12_BARRIER_ACCESS_RAYTRACING_ACCELERATION_STRUCTURE_WRITE;
    b.AccessAfter = D3D12_BARRIER_ACCESS_RAYTRACING_ACCELERATION_STRUCTURE_READ;
    b.pResource = structure.resource.Get();
    b.Size = UINT64_MAX;
    bufferBarriers_.push_back(b);
    ++counters_.barriersQueued;
    flushBarriers();
}

void D3D12Gpu::queueMipBarrier(D3D12Texture& texture, uint32_t mip, D3D12_BARRIER_LAYOUT layoutBefore,
                               D3D12_BARRIER_SYNC syncBefore, D3D12_BARRIER_ACCESS accessBefore,
                               D3D12_BARRIER_LAYOUT layoutAfter, D3D12_BARRIER_SYNC syncAfter,
                               D3D12_BARRIER_ACCESS accessAfter)
{
    openCommandList();
    if (layoutBefore == D3D12_BARRIER_LAYOUT_UNDEFINED || accessBefore == D3D12_BARRIER_ACCESS_NO_ACCESS) {
        syncBefore = D3D12_BARRIER_SYNC_NONE;
        accessBefore = D3D12_BARRIER_ACCESS_NO_ACCESS;
    }
    D3D12_TEXTURE_BARRIER b{};
    b.SyncBefore = syncBefore;
    b.SyncAfter = syncAfter;
    b.AccessBefore = accessBefore;
    b.AccessAfter = accessAfter;
    b.LayoutBefore = layoutBefore;
    b.LayoutAfter = layoutAfter;
    b.pResource = texture.resource.Get();
    b.Subresources = {mip, 1, 0, texture.slices, 0, 1};
    b.Flags = D3D12_TEXTURE_BARRIER_FLAG_NONE;
    textureBarriers_.push_back(b);
    ++counters_.barriersQueued;
}

void D3D12Gpu::copyTexture(D3D12Texture& d, uint32_t x, uint32_t y, D3D12Texture& s, const D3D12_BOX* box)
{
    transition(s, d3d12_state::copySource);
    transition(d, d3d12_state::copyDest);
    flushBarriers();
    const D3D12_TEXTURE_COPY_LOCATION to = subresourceOf(d.resource.Get(), 0);
    const D3D12_TEXTURE_COPY_LOCATION from = subresourceOf(s.resource.Get(), 0);
    list_->CopyTextureRegion(&to, x, y, 0, &from, box);
}

void D3D12Gpu::copyBufferToHost(D3D12HostBuffer& h, uint64_t ho, D3D12Texture& b, uint64_t bo, uint64_t n)
{
    // Sizes are compared without adding, so no range wraps past the end.
    if (!b.isBuffer || !h.resource || bo > b.byteSize || n > b.byteSize - bo || ho > h.size || n > h.size - ho)
        return;
    transition(b, d3d12_state::copySource);
    flushBarriers();
    list_->CopyBufferRegion(h.resource.Get(), ho, b.resource.Get(), bo, n);
}

void D3D12Gpu::copyTextureToHost(D3D12HostBuffer& h, D3D12Texture& t, uint32_t rowPitch, uint32_t subresource)
{
    transition(t, d3d12_state::copySource);
    flushBarriers();
    const uint32_t mip = t.mipLevels != 0 ? subresource % t.mipLevels : 0;
    D3D12_TEXTURE_COPY_LOCATION to{};
    to.pResource = h.resource.Get();
    to.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    to.PlacedFootprint = {0,
                          {t.format, std::max(t.width >> mip, 1u), std::max(t.height >> mip, 1u),
                           std::max(t.depth >> mip, 1u), rowPitch}};
    const D3D12_TEXTURE_COPY_LOCATION from = subresourceOf(t.resource.Get(), subresource);
    list_->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
}

bool D3D12Gpu::readPlaneRect(D3D12Texture& t, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                             std::vector<uint8_t>& bytes, uint32_t& pitch)
{
    const bool fourFloats = t.format == DXGI_FORMAT_R32G32B32A32_FLOAT;
    pitch = uint32_t(plat::gfx::alignUp(uint64_t(width) * (fourFloats ? 16 : 4), D3D12_TEXTURE_DATA_PITCH_ALIGNMENT));
    const uint64_t size = uint64_t(pitch) * height;
    if (size == 0 || !t.resource)
        return false;
    D3D12HostBuffer host = createReadbackBuffer(size, nullptr);
    if (!host.resource)
        return false;
    transition(t, d3d12_state::copySource);
    flushBarriers();
    openCommandList();
    D3D12_TEXTURE_COPY_LOCATION to{};
    to.pResource = host.resource.Get();
    to.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    to.PlacedFootprint = {
        0,
        {fourFloats ? DXGI_FORMAT_R32G32B32A32_FLOAT : DXGI_FORMAT_R32_FLOAT, width, height, 1, pitch}};
    const D3D12_TEXTURE_COPY_LOCATION from = subresourceOf(t.resource.Get(), 0);
    const D3D12_BOX box{x, y, 0, x + width, y + height, 1};
    list_->CopyTextureRegion(&to, 0, 0, 0, &from, &box);
    if (listOpen_)
        submit(true);
    waitForFence(lastSignaled_);
    const D3D12_RANGE read{0, size_t(size)};
    void* mapped = nullptr;
    if (FAILED(host.resource->Map(0, &read, &mapped)) || !mapped)
        return false;
    const auto* first = static_cast<const uint8_t*>(mapped);
    bytes.assign(first, first + size);
    const D3D12_RANGE written{0, 0};
    host.resource->Unmap(0, &written);
    return true;
}

void D3D12Gpu::resolveTexture(D3D12Texture& d, D3D12Texture& s, DXGI_FORMAT format, uint32_t destinationSubresource)
{
    transition(s, d3d12_state::resolveSource);
    transition(d, d3d12_state::resolveDest);
    flushBarriers();
    list_->ResolveSubresource(d.resource.Get(), destinationSubresource, s.resource.Get(), 0, format);
}

bool D3D12Gpu::clearUavUint(D3D12Texture& t, const uint32_t values[4])
{
    if (!t.resource || t.unorderedViewSlot == 0)
        return false;
    transition(t, d3d12_state::unorderedClear);
    flushBarriers();
    D3D12_CPU_DESCRIPTOR_HANDLE cpu{};
    D3D12_GPU_DESCRIPTOR_HANDLE gpu{};
    if (!allocRingViews(1, &cpu, &gpu))
        return false;
    device_->CopyDescriptorsSimple(1, cpu, viewHandle(t.unorderedViewSlot), D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    list_->ClearUnorderedAccessViewUint(gpu, viewHandle(t.unorderedViewSlot), t.resource.Get(), values, 0, nullptr);
    return true;
}

} // namespace qv
