#include "render/d3d12/d3d12_model_upload.h"

#include "render/d3d12/d3d12_gpu.h"
#include "render/d3d12/d3d12_model_frame.h"
#include "render/d3d12/d3d12_model_notes.h"

#include <chrono>
#include <cstring>

namespace qv {

bool keepBuffer(D3D12Gpu& gpu, const void* data, uint64_t bytes, D3D12KeptBuffer& out)
{
    if (bytes == 0)
        return false;
    const uint64_t padded = (bytes + 255) & ~uint64_t(255);
    D3D12HostBuffer host = gpu.createUploadBuffer(padded, nullptr);
    if (!host.resource || !host.mapped)
        return false;
    std::memcpy(host.mapped, data, bytes);
    out.gpuAddress = host.resource->GetGPUVirtualAddress();
    out.host = std::move(host);
    out.bytes = bytes;
    return true;
}

D3D12ModelGpu* D3D12ModelCopies::uploadModel(D3D12Gpu& gpu, const ModelAssetView& asset, bool ahead, uint64_t frame,
                                             ModelUploadStats& stats, ModelNotes& notes)
{
    const auto found = copies_.find(asset.serial);
    if (found != copies_.end()) {
        if (!ahead)
            found->second.use.lastUse = frame;
        return &found->second;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto countAttempt = [&] {
        stats.uploads++;
        stats.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    D3D12ModelGpu copy;
    copy.device = &gpu;
    copy.name = asset.name;
    const uint64_t vertexBytes = asset.vertices.size() / ModelAssetView::vertexBytes * ModelAssetView::vertexBytes;
    const uint64_t indexBytes = asset.indices.size_bytes();
    if (!keepBuffer(gpu, asset.vertices.data(), vertexBytes, copy.vertexBuffer) ||
        !keepBuffer(gpu, asset.indices.data(), indexBytes, copy.indexBuffer)) {
        notes.noteOnce(asset.name + ": the device would not take its buffers");
        countAttempt();
        return nullptr;
    }
    copy.use.firstBytes = vertexBytes + indexBytes;
    // A view that cannot be had leaves its record empty; the draws then bind nothing there.
    (void)gpu.makeRawView(copy.vertexView, copy.vertexBuffer.host.resource.Get(), uint32_t(vertexBytes / 4));
    (void)gpu.makeRawView(copy.indexView, copy.indexBuffer.host.resource.Get(), uint32_t(indexBytes / 4));

    const uint32_t streamItems = uint32_t(asset.streamRows.size() / 4);
    if (streamItems > 0 && keepBuffer(gpu, asset.streamRows.data(), uint64_t(streamItems) * 16, copy.streamBuffer)) {
        (void)gpu.makeBufferView(copy.streamView, copy.streamBuffer.host.resource.Get(), 0, streamItems, 16);
        copy.use.firstBytes += copy.streamBuffer.bytes;
    }
    copy.use.lastUse = frame;
    countAttempt();
    return &copies_.emplace(asset.serial, std::move(copy)).first->second;
}

const D3D12ModelGpu* D3D12ModelCopies::find(uint64_t serial) const
{
    const auto found = copies_.find(serial);
    return found == copies_.end() ? nullptr : &found->second;
}

} // namespace qv
