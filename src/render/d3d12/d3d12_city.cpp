#include "render/d3d12/d3d12_city.h"

#include "render/city_upload.h"
#include "render/d3d12/d3d12_gpu.h"

#include <algorithm>

namespace qv {

namespace {

DXGI_FORMAT cityTextureFormat(int32_t texelSize)
{
    return texelSize == 1 ? DXGI_FORMAT_R8_UNORM : texelSize == 2 ? DXGI_FORMAT_R8G8_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM;
}

} // namespace

void D3D12City::recordParts(D3D12Gpu& gpu, const CityUpload& upload)
{
    ready = false;
    reason.clear();
    for (D3D12Texture& slot : slots)
        slot.reset();
    structureCount = 0;
    if (upload.buffers.empty() && upload.textures.empty())
        return;
    for (const CityUpload::Buffer& item : upload.buffers) {
        if (item.slot >= kSlots) {
            reason = item.message;
            return;
        }
        D3D12Texture& slot = slots[item.slot];
        // The device's own words are not added: the part's message says which was refused.
        if (item.bytes.empty() || !gpu.createGpuBuffer(slot, item.bytes.size(), item.stride, false, nullptr) ||
            !gpu.updateBuffer(slot, 0, item.bytes.data(), item.bytes.size())) {
            slot.reset();
            reason = item.message;
            return;
        }
    }
    structureCount = upload.structureVertices;
    for (const CityUpload::Texture& item : upload.textures) {
        if (item.slot >= kSlots || item.levels.empty() || item.rowPitches.size() != item.levels.size()) {
            reason = item.message;
            return;
        }
        D3D12TextureDesc desc;
        desc.width = item.width;
        desc.height = item.height;
        desc.mipLevels = uint32_t(item.levels.size());
        desc.format = cityTextureFormat(item.texelSize);
        desc.shaderView = true;
        D3D12Texture& slot = slots[item.slot];
        if (!gpu.createCommittedTexture(desc, slot, nullptr)) {
            slot.reset();
            reason = item.message;
            return;
        }
        const uint32_t bytes = item.texelSize == 1 ? 1u : item.texelSize == 2 ? 2u : 4u;
        for (uint32_t level = 0; level < desc.mipLevels; ++level)
            gpu.uploadTexels(slot, item.levels[level], int32_t(item.rowPitches[level]), 0, 0,
                             std::max(1u, item.width >> level), std::max(1u, item.height >> level), bytes, level);
    }
    ready = true;
    ++uploads;
}

} // namespace qv
