// The device layer's upload rings and the staging built on them: constants, arrays read
// through structured views, texel rows and whole mip chains. Requests above a page go to
// a page of their own, released once its fence passes.

#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/device/d3d12_staged.h"
#include "render/d3d12/device/d3d12_stopwatch.h"

#include "platform/gfx/align_up.h"

#include <cstring>
#include <vector>

namespace qv {

using plat::gfx::alignUp;

namespace {

constexpr uint64_t kOwnPageGrain = 65536;
constexpr uint64_t kConstantGrain = 256;

D3D12RingSpan spanOf(D3D12RingPage& page, uint64_t offset)
{
    return {page.mapped + offset, page.resource->GetGPUVirtualAddress() + offset, page.resource.Get(), offset};
}

} // namespace

D3D12RingSpan D3D12Gpu::stageInRing(D3D12UploadRing& ring, uint64_t size, uint64_t alignment, bool texel)
{
    if (!ring.current.empty()) {
        D3D12RingPage& p = ring.current.back();
        const uint64_t o = alignUp(p.used, alignment);
        if (o + size <= p.capacity) {
            p.used = o + size;
            return spanOf(p, o);
        }
    }
    if (ring.free.empty())
        ring.reclaim(fence_->GetCompletedValue());
    D3D12RingPage page;
    if (!ring.free.empty()) {
        page = std::move(ring.free.back());
        ring.free.pop_back();
    } else {
        D3D12HostBuffer made;
        if (texel) {
            const D3D12Stopwatch watch;
            made = createStagingBuffer(texelPageBytes, nullptr);
            noteSlow(watch.ms(), "texel staging of " + std::to_string(texelPageBytes) + " bytes");
        } else {
            made = createUploadBuffer(uploadPageBytes, nullptr);
        }
        if (!made.resource)
            return {};
        page = {std::move(made.resource), made.mapped, made.size, 0};
    }
    page.used = size;
    ring.current.push_back(std::move(page));
    ring.highWater = std::max(ring.highWater, ring.pageCount());
    ring.noteTaken();
    return spanOf(ring.current.back(), 0);
}

D3D12RingSpan D3D12Gpu::stageOwnPage(uint64_t size, bool texel)
{
    const uint64_t n = alignUp(size, kOwnPageGrain);
    const D3D12Stopwatch watch;
    D3D12HostBuffer made = texel ? createStagingBuffer(n, nullptr) : createUploadBuffer(n, nullptr);
    noteSlow(watch.ms(), std::string(texel ? "texel staging" : "a ring page") + " of " + std::to_string(n) +
                             " bytes for one request");
    if (!made.resource)
        return {};
    ownPageRing_.current.push_back({std::move(made.resource), made.mapped, n, n});
    return spanOf(ownPageRing_.current.back(), 0);
}

D3D12RingSpan D3D12Gpu::stage(uint64_t size, uint64_t alignment)
{
    return size > uploadPageBytes ? stageOwnPage(size, false) : stageInRing(uploadRing_, size, alignment, false);
}

D3D12_GPU_VIRTUAL_ADDRESS D3D12Gpu::zeroBufferAddress() const
{
    return zeroBuffer_.resource ? zeroBuffer_.resource->GetGPUVirtualAddress() : 0;
}

D3D12_GPU_VIRTUAL_ADDRESS D3D12Gpu::uploadConstants(const void* data, uint32_t size, uint32_t minimum)
{
    const uint64_t r = alignUp(std::max(size, minimum), kConstantGrain);
    const uint64_t s = r != 0 ? r : kConstantGrain;
    openCommandList();
    const D3D12RingSpan span = stage(s, kConstantGrain);
    if (!span)
        return zeroBufferAddress();
    if (size != 0)
        std::memcpy(span.cpu, data, size);
    std::memset(span.cpu + size, 0, r - size);
    return span.gpuAddress;
}

bool D3D12Gpu::stageArray(D3D12Texture& view, const std::vector<std::array<uint8_t, 16>>& items)
{
    const uint32_t bytes = uint32_t(items.size() * 16) & ~3u;
    if (bytes == 0)
        return false;
    openCommandList();
    const D3D12RingSpan span = stage(bytes, kConstantGrain);
    if (!span)
        return false;
    std::memcpy(span.cpu, items.data(), bytes);
    return makeBufferView(view, span.resource, span.offset, uint32_t(items.size()), 16);
}

bool D3D12Gpu::uploadTexels(D3D12Texture& texture, const void* source, int32_t sourceRowPitch, uint32_t x, uint32_t y,
                            uint32_t width, uint32_t rows, uint32_t bytesPerTexel, uint32_t subresource)
{
    if (!texture.resource)
        return false;
    if (width == 0 || rows == 0)
        return true;
    const uint64_t rowBytes = uint64_t(width) * bytesPerTexel;
    const uint64_t pitch = alignUp(rowBytes, uint64_t(D3D12_TEXTURE_DATA_PITCH_ALIGNMENT));
    const uint64_t total = pitch * rows;
    openCommandList();
    const D3D12RingSpan span = total > uploadPageBytes
                                   ? stageOwnPage(total, false)
                                   : stageInRing(uploadRing_, total, D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT, false);
    if (!span)
        return false;
    const D3D12Stopwatch watch;
    const auto* from = static_cast<const uint8_t*>(source);
    for (uint32_t i = 0; i < rows; ++i)
        std::memcpy(span.cpu + i * pitch, from + int64_t(i) * sourceRowPitch, rowBytes);
    counters_.texelBytes += rowBytes * rows;
    counters_.texelMs += watch.ms();

    transition(texture, d3d12_state::copyDest);
    flushBarriers();
    D3D12_TEXTURE_COPY_LOCATION to{};
    to.pResource = texture.resource.Get();
    to.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    to.SubresourceIndex = subresource;
    D3D12_TEXTURE_COPY_LOCATION fromPage{};
    fromPage.pResource = span.resource;
    fromPage.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    fromPage.PlacedFootprint = {span.offset, {texture.format, width, rows, 1, uint32_t(pitch)}};
    list_->CopyTextureRegion(&to, x, y, 0, &fromPage, nullptr);
    return true;
}

bool D3D12Gpu::uploadMips(D3D12Texture& texture, const void* const* data, const uint32_t* rowPitches, uint32_t count,
                          const uint64_t* slicePitches)
{
    if (!texture.resource || count == 0 || count > texture.mipLevels)
        return false;
    const D3D12_RESOURCE_DESC desc = texture.resource->GetDesc();
    std::vector<D3D12_PLACED_SUBRESOURCE_FOOTPRINT> footprints(count);
    std::vector<UINT> rows(count);
    std::vector<UINT64> rowSizes(count);
    UINT64 total = 0;
    device_->GetCopyableFootprints(&desc, 0, count, 0, footprints.data(), rows.data(), rowSizes.data(), &total);
    openCommandList();
    const D3D12RingSpan span = total <= texelPageBytes
                                   ? stageInRing(texelRing_, total, D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT, true)
                                   : stageOwnPage(total, true);
    if (!span)
        return false;
    const D3D12Stopwatch watch;
    for (uint32_t i = 0; i < count; ++i) {
        const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& f = footprints[i];
        const uint64_t slice = slicePitches ? slicePitches[i] : uint64_t(rows[i]) * rowPitches[i];
        const auto* from = static_cast<const uint8_t*>(data[i]);
        for (uint32_t j = 0; j < f.Footprint.Depth; ++j)
            for (uint32_t k = 0; k < rows[i]; ++k)
                std::memcpy(span.cpu + f.Offset + uint64_t(f.Footprint.RowPitch) * (uint64_t(j) * rows[i] + k),
                            from + uint64_t(k) * rowPitches[i] + j * slice, rowSizes[i]);
    }
    counters_.mipMs += watch.ms();
    counters_.mipBytes += total;

    transition(texture, d3d12_state::copyDest);
    flushBarriers();
    for (uint32_t i = 0; i < count; ++i) {
        D3D12_TEXTURE_COPY_LOCATION to{};
        to.pResource = texture.resource.Get();
        to.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        to.SubresourceIndex = i;
        D3D12_TEXTURE_COPY_LOCATION fromPage{};
        fromPage.pResource = span.resource;
        fromPage.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        fromPage.PlacedFootprint = footprints[i];
        fromPage.PlacedFootprint.Offset += span.offset;
        list_->CopyTextureRegion(&to, 0, 0, 0, &fromPage, nullptr);
    }
    return true;
}

void D3D12Gpu::reclaimRings(uint64_t completed)
{
    uploadRing_.reclaim(completed);
    texelRing_.reclaim(completed);
    ownPageRing_.reclaim(completed);
    while (!ringStamps_.empty() && ringStamps_.front().first <= completed) {
        ringTail_ = ringStamps_.front().second;
        ringStamps_.pop_front();
    }
}

void D3D12Gpu::retireFinished()
{
    reclaimRings(fence_->GetCompletedValue());
}

bool D3D12Gpu::stageTexelLevels(const void* source, uint32_t rowPitch, uint32_t width, uint32_t height,
                                uint32_t bytesPerTexel, uint32_t layers, uint64_t layerStride, uint32_t levels,
                                D3D12Staged& staged)
{
    std::vector<D3D12TexelLevel> list;
    if (source)
        for (uint32_t i = 0; i < layers; ++i)
            list.push_back({static_cast<const uint8_t*>(source) + i * layerStride, rowPitch, width, height,
                            bytesPerTexel, i * levels});
    return stageTexels(list, staged);
}

bool D3D12Gpu::stageTexels(const std::vector<D3D12TexelLevel>& levels, D3D12Staged& staged)
{
    staged.reset();
    uint64_t total = 0;
    for (const D3D12TexelLevel& level : levels) {
        const uint64_t rowBytes = uint64_t(level.width) * level.bytesPerTexel;
        const uint64_t pitch = alignUp(rowBytes, uint64_t(D3D12_TEXTURE_DATA_PITCH_ALIGNMENT));
        const uint64_t offset = alignUp(total, uint64_t(D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT));
        staged.footprints.push_back({offset, level.width, level.rows, uint32_t(pitch), level.subresource});
        total = offset + pitch * level.rows;
    }
    const bool anySource = std::all_of(levels.begin(), levels.end(), [](const D3D12TexelLevel& l) {
        return l.source || uint64_t(l.width) * l.bytesPerTexel * l.rows == 0;
    });
    if (levels.empty() || total == 0 || !anySource) {
        staged.footprints.clear();
        staged.text = "nothing to stage";
        return false;
    }
    staged.staging = createStagingBuffer(total, &staged.text);
    if (!staged.staging.resource) {
        staged.footprints.clear();
        return false;
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        const D3D12TexelLevel& level = levels[i];
        const uint64_t rowBytes = uint64_t(level.width) * level.bytesPerTexel;
        const auto* from = static_cast<const uint8_t*>(level.source);
        for (uint32_t y = 0; y < level.rows && rowBytes > 0; ++y)
            std::memcpy(staged.staging.mapped + staged.footprints[i].offset +
                            uint64_t(y) * staged.footprints[i].rowPitch,
                        from + uint64_t(y) * level.rowPitch, rowBytes);
    }
    staged.byteSize = total;
    return true;
}

bool D3D12Gpu::stageBytes(const void* bytes, uint64_t size, D3D12Staged& staged)
{
    staged.reset();
    if (!bytes || size == 0) {
        staged.text = "nothing to stage";
        return false;
    }
    staged.staging = createStagingBuffer(size, &staged.text);
    if (!staged.staging.resource)
        return false;
    std::memcpy(staged.staging.mapped, bytes, size);
    staged.byteSize = size;
    return true;
}

bool D3D12Gpu::updateBuffer(D3D12Texture& buffer, uint64_t offset, const void* bytes, uint64_t length)
{
    if (!buffer.resource || !buffer.isBuffer || length == 0 || offset > buffer.byteSize ||
        length > buffer.byteSize - offset)
        return false;
    openCommandList();
    const D3D12RingSpan span = stage(length, kConstantGrain);
    if (!span)
        return false;
    std::memcpy(span.cpu, bytes, length);
    transition(buffer, d3d12_state::copyDest);
    flushBarriers();
    list_->CopyBufferRegion(buffer.resource.Get(), offset, span.resource, span.offset, length);
    counters_.bufferBytes += length;
    return true;
}

void D3D12Gpu::commitStagedTexture(D3D12Texture& texture, D3D12Staged& staged)
{
    if (texture.resource && staged.staging.resource) {
        transition(texture, d3d12_state::copyDest);
        flushBarriers();
        for (const D3D12Staged::Footprint& f : staged.footprints) {
            openCommandList();
            D3D12_TEXTURE_COPY_LOCATION to{};
            to.pResource = texture.resource.Get();
            to.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
            to.SubresourceIndex = f.subresource;
            D3D12_TEXTURE_COPY_LOCATION from{};
            from.pResource = staged.staging.resource.Get();
            from.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
            from.PlacedFootprint = {f.offset, {texture.format, f.width, f.height, 1, f.rowPitch}};
            list_->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
        }
    }
    releaseStaging(staged);
}

void D3D12Gpu::commitStagedBuffer(D3D12Texture& buffer, D3D12Staged& staged)
{
    if (buffer.resource && staged.staging.resource && staged.byteSize <= staged.staging.size &&
        staged.byteSize <= buffer.byteSize) {
        openCommandList();
        transition(buffer, d3d12_state::copyDest);
        flushBarriers();
        list_->CopyBufferRegion(buffer.resource.Get(), 0, staged.staging.resource.Get(), 0, staged.byteSize);
    }
    releaseStaging(staged);
}

void D3D12Gpu::releaseStaging(D3D12Staged& staged)
{
    if (staged.staging.resource)
        releaseLater(std::move(staged.staging.resource));
    staged.staging = D3D12HostBuffer();
}

} // namespace qv
