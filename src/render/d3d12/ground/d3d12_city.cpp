#include "render/d3d12/ground/d3d12_city.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_ground_dump.h"

namespace qv {

namespace {

DXGI_FORMAT cityTextureFormat(int32_t texelSize)
{
    return texelSize == 1 ? DXGI_FORMAT_R8_UNORM : texelSize == 2 ? DXGI_FORMAT_R8G8_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM;
}

bool staged(const std::vector<D3D12Staged>& records, size_t i)
{
    return i < records.size() && records[i].staging.resource && records[i].text.empty();
}

} // namespace

const std::array<const char*, D3D12City::kSlots> D3D12City::kSlotNames = {
    "cityBld",   "cityKinds", "cityKindMap", "cityCells",  "cityGround", "cityOpen",     "cityMeadow",  "cityCars",
    "cityRoads", "cityUrban", "cityNetSeg",  "cityNetBin", "cityNetIdx", "cityCellKind", "cityStructs", "cityTrench"};

void D3D12City::recordParts(D3D12Gpu& gpu, D3D12CityStaging& staging)
{
    ready = false;
    reason.clear();
    for (D3D12Texture& slot : slots)
        slot.reset();
    structureIndices.reset();
    structureCount = 0;
    const CityUpload& upload = staging.upload;
    if (upload.buffers.empty() && upload.textures.empty())
        return;
    for (size_t i = 0; i < upload.buffers.size(); ++i) {
        const CityUpload::Buffer& item = upload.buffers[i];
        // The device's own words are not added: the part's message says which was refused.
        if (item.slot >= kSlots || !staged(staging.buffers, i) ||
            !gpu.createGpuBuffer(slots[item.slot], staging.buffers[i].byteSize, item.stride, false, nullptr)) {
            if (item.slot < kSlots)
                slots[item.slot].reset();
            reason = item.message;
            return;
        }
        gpu.commitStagedBuffer(slots[item.slot], staging.buffers[i]);
    }
    if (!upload.structureIndices.empty()) {
        std::string words;
        if (!uploadIndexList(gpu, words, structureIndices, upload.structureIndices, structureCount)) {
            structureCount = 0;
            reason = "the structures' index list was refused: " + words;
            return;
        }
    }
    for (size_t i = 0; i < upload.textures.size(); ++i) {
        const CityUpload::Texture& item = upload.textures[i];
        if (item.slot >= kSlots || item.levels.empty() || !staged(staging.textures, i)) {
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
        gpu.commitStagedTexture(slot, staging.textures[i]);
    }
    ready = true;
    ++uploads;
}

void D3D12City::createIndexLists(D3D12Gpu& gpu, const std::array<const D3D12Program*, 6>& cityPrograms)
{
    const CityQuadIndices quads = cityQuadIndices();
    const std::array<const std::vector<uint16_t>*, 3> lists = {&quads.building, &quads.shortBuilding, &quads.vehicle};
    for (size_t i = 0; i < lists.size(); ++i) {
        std::string words;
        if (!uploadIndexList(gpu, words, indexLists[i], *lists[i], indexCounts[i])) {
            reason = "the city's index lists were refused: " + words;
            programs = {};
            return;
        }
    }
    programs = cityPrograms;
    deviceObjectsMade = true;
}

void D3D12City::dump(GroundDump& out)
{
    constexpr size_t kCells = 3; // the frame's, written from its host copy
    for (size_t i = 0; i < kSlots; ++i) {
        D3D12Texture& slot = slots[i];
        if (i == kCells || !slot.resource)
            continue;
        if (slot.isBuffer) {
            static_cast<void>(out.buffer(slot, kSlotNames[i]));
            continue;
        }
        const uint32_t bytes = slot.format == DXGI_FORMAT_R8_UNORM ? 1 : slot.format == DXGI_FORMAT_R8G8_UNORM ? 2 : 4;
        out.texture(slot, bytes, kSlotNames[i], slot.mipLevels > 1);
    }
    if (!cellWords.empty())
        out.hostList(cellWords.data(), cellWords.size() * 4, cellWords.size() / 4, kSlotNames[kCells]);
    out.exportBlockFile(block.data(), block.size(), "cb_city");
}

} // namespace qv
