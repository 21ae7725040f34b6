#include "render/d3d12/rays/d3d12_radiance_cache_buffers.h"

#include "render/d3d12/device/d3d12_device_door.h"

#include <cstring>

namespace qv {

namespace {

// Per entry: the hash key, the frame's sums, the resolved radiance.
constexpr std::array<uint32_t, 3> kElementBytes = {8, 16, 24};
constexpr uint64_t kCountBytes = 64;

} // namespace

bool RadianceCacheState::makeBuffers(std::string& reason)
{
    for (size_t k = 0; k < buffers_.size(); ++k)
        if (!gpu_.createGpuBuffer(buffers_[k], uint64_t(D3D12RadianceCache::kCapacity) * kElementBytes[k],
                                  kElementBytes[k], true, &reason)) {
            for (D3D12Texture& buffer : buffers_)
                buffer.reset();
            return false;
        }
    return true;
}

void RadianceCacheState::clearBuffers()
{
    const uint32_t zeros[4] = {};
    for (D3D12Texture& buffer : buffers_)
        static_cast<void>(gpu_.clearUavUint(buffer, zeros));
}

bool RadianceCacheState::viewTable(uint32_t& index, bool withCounts)
{
    const D3D12Texture* const views[4] = {&buffers_[0], &buffers_[1], &buffers_[2], &counts_};
    return gpu_.makeViewTable(views, withCounts ? 4 : 3, &index);
}

bool RadianceCacheState::makeCounts(std::string& reason)
{
    if (!counts_.resource && !gpu_.createGpuBuffer(counts_, kCountBytes, 0, true, &reason))
        return false;
    const std::array<uint64_t, 2> sizes = {kCountBytes, buffers_[0].byteSize};
    for (size_t k = 0; k < host_.size(); ++k)
        if (!host_[k].resource) {
            host_[k] = gpu_.createReadbackBuffer(sizes[k], &reason);
            if (!host_[k].resource)
                return false;
        }
    return true;
}

void RadianceCacheState::clearCounts()
{
    const uint32_t zeros[4] = {};
    static_cast<void>(gpu_.clearUavUint(counts_, zeros));
    gpu_.transition(counts_, d3d12_state::unordered);
}

uint64_t RadianceCacheState::copyCounts()
{
    gpu_.copyBufferToHost(host_[0], 0, counts_, 0, kCountBytes);
    gpu_.copyBufferToHost(host_[1], 0, buffers_[0], 0, buffers_[0].byteSize);
    return gpu_.lastSignaled() + 1;
}

bool RadianceCacheState::readCounts(std::array<uint32_t, 10>& words)
{
    if (!host_[0].resource)
        return false;
    const D3D12_RANGE range{0, sizeof words};
    void* mapped = nullptr;
    if (FAILED(host_[0].resource->Map(0, &range, &mapped)) || !mapped)
        return false;
    std::memcpy(words.data(), mapped, sizeof words);
    const D3D12_RANGE nothingWritten{0, 0};
    host_[0].resource->Unmap(0, &nothingWritten);
    return true;
}

bool RadianceCacheState::countEntries(uint64_t& inUse)
{
    inUse = 0;
    const uint64_t bytes = uint64_t(D3D12RadianceCache::kCapacity) * 8;
    if (!host_[1].resource)
        return false;
    const D3D12_RANGE range{0, SIZE_T(bytes)};
    void* mapped = nullptr;
    if (FAILED(host_[1].resource->Map(0, &range, &mapped)) || !mapped)
        return false;
    const auto* entries = static_cast<const uint64_t*>(mapped);
    for (uint32_t i = 0; i < D3D12RadianceCache::kCapacity; ++i)
        inUse += entries[i] != 0;
    const D3D12_RANGE nothingWritten{0, 0};
    host_[1].resource->Unmap(0, &nothingWritten);
    return true;
}

void RadianceCacheState::cacheUavBarriers()
{
    for (D3D12Texture& buffer : buffers_)
        gpu_.transition(buffer, d3d12_state::unordered);
    gpu_.flushBarriers();
}

} // namespace qv
