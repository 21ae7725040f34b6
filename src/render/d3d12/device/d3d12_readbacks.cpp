#include "render/d3d12/device/d3d12_readbacks.h"

#include "render/d3d12/device/d3d12_gpu.h"
#include "render/pictures/texture_export.h"

#include <cstring>

namespace qv {

namespace {

// Submits what is recorded and waits until the GPU has done it.
void runRecorded(D3D12Gpu& gpu)
{
    if (gpu.listOpen())
        gpu.submit(true);
    gpu.waitForFence(gpu.lastSignaled());
}

// The host buffer mapped for reading over its whole size, or null.
const uint8_t* mapForReading(D3D12HostBuffer& host)
{
    const D3D12_RANGE range{0, size_t(host.size)};
    void* mapped = nullptr;
    if (FAILED(host.resource->Map(0, &range, &mapped)))
        return nullptr;
    return static_cast<const uint8_t*>(mapped);
}

void unmap(D3D12HostBuffer& host)
{
    const D3D12_RANGE written{0, 0};
    host.resource->Unmap(0, &written);
}

} // namespace

uint32_t readbackPitch(uint32_t width, uint32_t bytesPerPixel)
{
    return (bytesPerPixel * width + 255u) & ~255u;
}

std::string readRect(D3D12Gpu& gpu, D3D12Texture& texture, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom,
                     uint32_t bytesPerPixel, std::vector<uint8_t>& out)
{
    const uint32_t width = right > left ? right - left : 0;
    const uint32_t height = bottom > top ? bottom - top : 0;
    const uint32_t pitch = readbackPitch(width, bytesPerPixel);
    std::string error;
    D3D12HostBuffer host = gpu.createReadbackBuffer(uint64_t(height) * pitch, &error);
    if (!host.resource)
        return "no readback buffer: " + error + "\n";
    gpu.transition(texture, d3d12_state::copySource);
    gpu.flushBarriers();
    D3D12_TEXTURE_COPY_LOCATION to{};
    to.pResource = host.resource.Get();
    to.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    to.PlacedFootprint = {0, {texture.format, width, height, 1, pitch}};
    D3D12_TEXTURE_COPY_LOCATION from{};
    from.pResource = texture.resource.Get();
    from.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    from.SubresourceIndex = 0;
    const D3D12_BOX box{left, top, 0, right, bottom, 1};
    gpu.list()->CopyTextureRegion(&to, 0, 0, 0, &from, &box);
    runRecorded(gpu);
    const uint8_t* mapped = mapForReading(host);
    if (!mapped)
        return "the readback would not map\n";
    const size_t row = size_t(bytesPerPixel) * width;
    out.resize(row * height);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(out.data() + y * row, mapped + size_t(y) * pitch, row);
    unmap(host);
    return {};
}

bool readSubresource(D3D12Gpu& gpu, D3D12Texture& texture, uint32_t subresource, uint32_t bytesPerTexel,
                     std::vector<uint8_t>& out, uint32_t& width, uint32_t& rows, std::string& failure)
{
    const D3D12_RESOURCE_DESC desc = texture.resource->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint{};
    UINT rowCount = 0;
    UINT64 rowSize = 0;
    UINT64 total = 0;
    gpu.device()->GetCopyableFootprints(&desc, subresource, 1, 0, &footprint, &rowCount, &rowSize, &total);
    D3D12HostBuffer host = gpu.createReadbackBuffer(total, nullptr);
    if (!host.resource) {
        failure = "no readback buffer";
        return false;
    }
    gpu.transition(texture, d3d12_state::copySource);
    gpu.flushBarriers();
    D3D12_TEXTURE_COPY_LOCATION to{};
    to.pResource = host.resource.Get();
    to.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    to.PlacedFootprint = footprint;
    D3D12_TEXTURE_COPY_LOCATION from{};
    from.pResource = texture.resource.Get();
    from.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    from.SubresourceIndex = subresource;
    gpu.list()->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    runRecorded(gpu);
    const uint8_t* mapped = mapForReading(host);
    if (!mapped) {
        failure = "would not map";
        return false;
    }
    width = footprint.Footprint.Width;
    const uint32_t depth = footprint.Footprint.Depth;
    rows = rowCount * depth;
    const size_t row = size_t(width) * bytesPerTexel;
    const uint64_t slicePitch = uint64_t(footprint.Footprint.RowPitch) * rowCount;
    out.resize(row * rows);
    for (uint32_t z = 0; z < depth; ++z)
        for (uint32_t y = 0; y < rowCount; ++y)
            std::memcpy(out.data() + (size_t(z) * rowCount + y) * row,
                        mapped + footprint.Offset + z * slicePitch + uint64_t(y) * footprint.Footprint.RowPitch, row);
    unmap(host);
    return true;
}

bool readBuffer(D3D12Gpu& gpu, D3D12Texture& buffer, uint64_t offset, uint64_t size, std::vector<uint8_t>& out,
                std::string& failure)
{
    D3D12HostBuffer host = gpu.createReadbackBuffer(size, nullptr);
    if (!host.resource) {
        failure = "no readback buffer";
        return false;
    }
    gpu.copyBufferToHost(host, 0, buffer, offset, size);
    runRecorded(gpu);
    const uint8_t* mapped = mapForReading(host);
    if (!mapped) {
        failure = "would not map";
        return false;
    }
    out.assign(mapped, mapped + size);
    unmap(host);
    return true;
}

std::string dumpSubresource(D3D12Gpu& gpu, const std::string& folder, D3D12Texture& texture, uint32_t level,
                            uint32_t slice, uint32_t bytesPerTexel, const std::string& label)
{
    if (!texture.resource)
        return {};
    std::vector<uint8_t> bytes;
    uint32_t width = 0;
    uint32_t rows = 0;
    std::string failure;
    if (!readSubresource(gpu, texture, level + slice * texture.mipLevels, bytesPerTexel, bytes, width, rows, failure))
        return "  " + label + ": " + failure + "\n";
    return exportTextureFile(folder, label, bytes, width, rows, bytesPerTexel);
}

std::string dumpSubresourceOrNone(D3D12Gpu& gpu, const std::string& folder, D3D12Texture& texture, uint32_t level,
                                  uint32_t slice, uint32_t bytesPerTexel, const std::string& label)
{
    if (!texture.resource)
        return "  " + label + ": none\n";
    return dumpSubresource(gpu, folder, texture, level, slice, bytesPerTexel, label);
}

} // namespace qv
