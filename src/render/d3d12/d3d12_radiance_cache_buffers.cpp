#include "render/d3d12/d3d12_radiance_cache_buffers.h"

#include "render/d3d12/d3d12_gpu.h"

namespace qv {

namespace {

// Per entry: the hash key, the frame's sums, the resolved radiance.
constexpr std::array<uint32_t, 3> kElementBytes = {8, 16, 24};

} // namespace

bool D3D12RadianceCacheBuffers::makeBuffers(std::string& reason)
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

void D3D12RadianceCacheBuffers::clearBuffers()
{
    const uint32_t zeros[4] = {};
    for (D3D12Texture& buffer : buffers_)
        static_cast<void>(gpu_.clearUavUint(buffer, zeros));
}

bool D3D12RadianceCacheBuffers::viewTable(uint32_t& index)
{
    const D3D12Texture* const views[3] = {&buffers_[0], &buffers_[1], &buffers_[2]};
    return gpu_.makeViewTable(views, 3, &index);
}

void D3D12RadianceCacheBuffers::barriers()
{
    for (D3D12Texture& buffer : buffers_)
        gpu_.transition(buffer, d3d12_state::unordered);
    gpu_.flushBarriers();
}

} // namespace qv
