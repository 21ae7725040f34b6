#include "render/d3d12/device/d3d12_index_list.h"

#include "render/d3d12/device/d3d12_gpu.h"

#include <cstring>

namespace qv {

namespace {

template <typename Index>
bool uploadIndices(D3D12Gpu& gpu, std::string& error, D3D12Texture& buffer, const std::vector<Index>& indices,
                   uint32_t& count)
{
    const size_t bytes = indices.size() * sizeof(Index);
    std::vector<uint8_t> words((bytes + 3) & ~size_t(3), 0);
    if (bytes > 0)
        std::memcpy(words.data(), indices.data(), bytes);
    if (!gpu.createGpuBuffer(buffer, words.size(), 0, false, &error))
        return false;
    if (!gpu.updateBuffer(buffer, 0, words.data(), words.size())) {
        error = "the index list could not be written";
        return false;
    }
    gpu.transition(buffer, d3d12_state::vertexIndexInput);
    count = uint32_t(indices.size());
    return true;
}

} // namespace

bool uploadIndexList(D3D12Gpu& gpu, std::string& error, D3D12Texture& buffer, const std::vector<uint16_t>& indices,
                     uint32_t& count)
{
    return uploadIndices(gpu, error, buffer, indices, count);
}

bool uploadIndexList(D3D12Gpu& gpu, std::string& error, D3D12Texture& buffer, const std::vector<uint32_t>& indices,
                     uint32_t& count)
{
    return uploadIndices(gpu, error, buffer, indices, count);
}

} // namespace qv
