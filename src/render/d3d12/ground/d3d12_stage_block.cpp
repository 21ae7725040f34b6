// The city's per-frame data on the Direct3D 12 device: the stage's City block as the CPU
// holds it, and its cell draws in a buffer of 16-byte elements that only grows, written in
// place each frame, with the words kept for the ground's dump.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cstring>

namespace qv {

void D3D12Terrain::uploadStageBlock(D3D12Gpu& gpu, const TerrainStage& stage)
{
    static_assert(sizeof stage.cityConstants == sizeof city_.block, "the City block is 368 bytes");
    std::memcpy(city_.block.data(), &stage.cityConstants, city_.block.size());
    const std::vector<CityCellDraw>& draws = stage.cityDraws;
    if (draws.empty())
        return;
    const uint64_t bytes = draws.size() * sizeof(CityCellDraw);
    if (!city_.cells.resource || city_.cellsCapacity < bytes) {
        // A quarter to spare, in whole 16-byte elements.
        const uint64_t capacity = std::max<uint64_t>(4096, uint64_t(double(bytes) * 1.25) & ~uint64_t(15));
        D3D12Texture made;
        if (!gpu.createGpuBuffer(made, capacity, 16, false, nullptr)) {
            city_.cellsUploaded = false;
            return;
        }
        city_.cells = std::move(made);
        city_.cellsCapacity = capacity;
    }
    city_.cellWords.resize(bytes / 4);
    std::memcpy(city_.cellWords.data(), draws.data(), bytes);
    city_.cellsUploaded = gpu.updateBuffer(city_.cells, 0, city_.cellWords.data(), bytes);
}

} // namespace qv
