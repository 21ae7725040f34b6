#include "render/d3d12/d3d12_staged_uploads.h"

#include "render/d3d12/d3d12_gpu.h"
#include "render/d3d12/d3d12_staged.h"

#include <cstring>

namespace qv {
namespace {

// The placement and row-pitch alignments of a texture copy from a buffer.
constexpr uint64_t kPlacement = 512;
constexpr uint64_t kPitch = 256;

uint64_t alignUp(uint64_t value, uint64_t to)
{
    return (value + to - 1) / to * to;
}

void reset(D3D12Gpu& gpu, D3D12Staged& staged)
{
    if (staged.staging.resource)
        gpu.releaseLater(std::move(staged.staging.resource));
    staged.staging = D3D12HostBuffer();
    staged.footprints.clear();
    staged.byteSize = 0;
    staged.text.clear();
}

bool makeBuffer(D3D12Gpu& gpu, uint64_t size, D3D12Staged& staged)
{
    std::string error;
    staged.staging = gpu.createStagingBuffer(size, &error);
    if (!staged.staging.resource || !staged.staging.mapped) {
        staged.staging = D3D12HostBuffer();
        staged.text = error;
        return false;
    }
    return true;
}

} // namespace

bool stageBytes(D3D12Gpu& gpu, const uint8_t* source, uint64_t length, D3D12Staged& staged)
{
    reset(gpu, staged);
    if (length == 0 || !source) {
        staged.text = "nothing to stage";
        return false;
    }
    if (!makeBuffer(gpu, length, staged))
        return false;
    std::memcpy(staged.staging.mapped, source, length);
    staged.byteSize = length;
    return true;
}

bool stageTexels(D3D12Gpu& gpu, std::span<const StagedLevel> levels, D3D12Staged& staged)
{
    reset(gpu, staged);
    uint64_t total = 0;
    for (const StagedLevel& level : levels) {
        const uint64_t offset = alignUp(total, kPlacement);
        const uint64_t pitch = alignUp(uint64_t(level.width) * level.bytesPerTexel, kPitch);
        staged.footprints.push_back({offset, level.width, level.rows, uint32_t(pitch), level.tag});
        total = offset + uint64_t(level.rows) * pitch;
    }
    if (levels.empty() || total == 0) {
        staged.footprints.clear();
        staged.text = "nothing to stage";
        return false;
    }
    if (!makeBuffer(gpu, total, staged)) {
        staged.footprints.clear();
        return false;
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        const StagedLevel& level = levels[i];
        const D3D12Staged::Footprint& f = staged.footprints[i];
        const size_t rowBytes = size_t(level.width) * level.bytesPerTexel;
        for (uint32_t row = 0; row < level.rows; ++row)
            std::memcpy(staged.staging.mapped + f.offset + uint64_t(row) * f.rowPitch,
                        level.source + uint64_t(row) * level.sourcePitch, rowBytes);
    }
    staged.byteSize = total;
    return true;
}

} // namespace qv
