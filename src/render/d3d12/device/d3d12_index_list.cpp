#include "render/d3d12/device/d3d12_index_list.h"

#include "render/d3d12/device/d3d12_gpu.h"

#include <cstring>

namespace qv {

bool uploadIndexList(D3D12Gpu& gpu, std::string& error, D3D12Texture& buffer, const std::vector<uint16_t>& indices,
                     uint32_t& count)
{
    std::vector<uint8_t> bytes((indices.size() * 2 + 3) & ~size_t(3), 0);
    if (!indices.empty())
        std::memcpy(bytes.data(), indices.data(), indices.size() * 2);
    if (!gpu.createGpuBuffer(buffer, bytes.size(), 0, false, &error))
        return false;
    if (!gpu.updateBuffer(buffer, 0, bytes.data(), bytes.size())) {
        error = "the index list could not be written";
        return false;
    }
    gpu.transition(buffer, d3d12_state::vertexIndexInput);
    count = uint32_t(indices.size());
    return true;
}

} // namespace qv
