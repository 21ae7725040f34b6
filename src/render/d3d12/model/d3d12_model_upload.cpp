#include "render/d3d12/model/d3d12_model_upload.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_notes.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qv {

bool fillUploadBuffer(D3D12Gpu& gpu, const void* data, uint64_t bytes, D3D12KeptBuffer& out)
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

bool uploadImageTexture(D3D12Gpu& gpu, const ModelTextureImage& prepared, D3D12Texture& out, ModelTextureCounts& counts,
                        uint64_t& bytes)
{
    static constexpr DXGI_FORMAT formats[3][2] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
        {DXGI_FORMAT_BC7_UNORM, DXGI_FORMAT_BC7_UNORM_SRGB},
        {DXGI_FORMAT_BC5_UNORM, DXGI_FORMAT_BC5_UNORM}, // two channels have no sRGB form
    };
    if (!prepared.ready() || prepared.kind > 2)
        return false;
    uint32_t chain = 1;
    while ((std::max(prepared.width, prepared.height) >> chain) != 0)
        ++chain;
    const size_t count = prepared.levels.size();
    if (count > chain)
        return false;
    // The levels come from the model packages: each is checked to hold its whole size
    // before anything is copied from it.
    std::vector<const void*> data(count);
    std::vector<uint32_t> pitches(count);
    uint64_t total = 0;
    for (size_t m = 0; m < count; ++m) {
        const uint32_t w = std::max(prepared.width >> m, 1u);
        const uint32_t h = std::max(prepared.height >> m, 1u);
        const bool blocks = prepared.kind != 0;
        pitches[m] = blocks ? (w + 3) / 4 * 16 : w * 4;
        const uint64_t levelBytes = uint64_t(pitches[m]) * (blocks ? (h + 3) / 4 : h);
        if (prepared.levels[m].size() < levelBytes)
            return false;
        data[m] = prepared.levels[m].data();
        total += levelBytes;
    }
    D3D12TextureDesc desc;
    desc.width = prepared.width;
    desc.height = prepared.height;
    desc.mipLevels = uint32_t(count);
    desc.format = formats[prepared.kind][prepared.srgb ? 1 : 0];
    desc.shaderView = true;
    if (!gpu.createCommittedTexture(desc, out, nullptr) ||
        !gpu.uploadMips(out, data.data(), pitches.data(), uint32_t(count), nullptr)) {
        out.reset();
        return false;
    }
    counts.bytes += total;
    counts.byKind[prepared.kind]++;
    bytes += total;
    return true;
}

D3D12ModelGpu* D3D12ModelCopies::uploadModel(D3D12Gpu& gpu, const ModelAssetView& asset, bool ahead, uint64_t frame,
                                             ModelUploadStats& stats, ModelNotes& notes, ModelTextureCounts& textures)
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
    copy.nodeBoxes = vertexBoxesByNode(asset);
    const uint64_t vertexBytes = asset.vertices.size() / ModelAssetView::vertexBytes * ModelAssetView::vertexBytes;
    const uint64_t indexBytes = asset.indices.size_bytes();
    if (!fillUploadBuffer(gpu, asset.vertices.data(), vertexBytes, copy.vertexBuffer) ||
        !fillUploadBuffer(gpu, asset.indices.data(), indexBytes, copy.indexBuffer)) {
        notes.noteOnce(asset.name + ": the device would not take its buffers");
        countAttempt();
        return nullptr;
    }
    copy.use.firstBytes = vertexBytes + indexBytes;
    // A view that cannot be had leaves its record empty; the draws then bind nothing there.
    (void)gpu.makeRawView(copy.vertexView, copy.vertexBuffer.host.resource.Get(), uint32_t(vertexBytes / 4));
    (void)gpu.makeRawView(copy.indexView, copy.indexBuffer.host.resource.Get(), uint32_t(indexBytes / 4));

    const uint32_t streamItems = uint32_t(asset.streamRows.size() / 4);
    if (streamItems > 0 &&
        fillUploadBuffer(gpu, asset.streamRows.data(), uint64_t(streamItems) * 16, copy.streamBuffer)) {
        (void)gpu.makeBufferView(copy.streamView, copy.streamBuffer.host.resource.Get(), 0, streamItems, 16);
        copy.use.firstBytes += copy.streamBuffer.bytes;
    }

    // A picture not made ready is drawn without: its size stays 0 for the draws.
    copy.materialTextures.resize(asset.textures.size());
    copy.textureWidths.assign(asset.textures.size(), 0);
    copy.textureHeights.assign(asset.textures.size(), 0);
    for (size_t i = 0; i < asset.textures.size(); ++i) {
        const ModelTextureRefView& ref = asset.textures[i];
        if (ref.prepared.ready()) {
            if (uploadImageTexture(gpu, ref.prepared, copy.materialTextures[i], textures, copy.use.secondBytes)) {
                copy.textureWidths[i] = ref.prepared.width;
                copy.textureHeights[i] = ref.prepared.height;
            }
        } else if (!ref.image.empty()) {
            notes.noteOnce(textureNotReadyNote(asset.name, "the map", ref.image));
        }
    }
    copy.liveryTextures.resize(asset.liveries.size());
    for (size_t i = 0; i < asset.liveries.size(); ++i) {
        const ModelLiveryView& livery = asset.liveries[i];
        if (livery.sheet.ready())
            (void)uploadImageTexture(gpu, livery.sheet, copy.liveryTextures[i], textures, copy.use.secondBytes);
        else
            notes.noteOnce(textureNotReadyNote(asset.name, "livery " + livery.name + "'s sheet", livery.image));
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

D3D12ModelGpu* D3D12ModelCopies::find(uint64_t serial)
{
    const auto found = copies_.find(serial);
    return found == copies_.end() ? nullptr : &found->second;
}

} // namespace qv
