// The designed city's resources staged ahead of their commit: its upload filled from the
// ground (shared with the other backend), each byte array into a staging buffer of its own
// and each texture's levels into one, laid out for the texture copy.
#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/device/d3d12_staged.h"
#include "render/pass_prep/city_upload.h"

#include <algorithm>

namespace qv {

void D3D12Gpu::stageCity(const LoadedGround& ground, CityUpload& upload, std::vector<D3D12Staged>& buffers,
                         std::vector<D3D12Staged>& textures)
{
    uploadCity(ground, upload);
    stageCityParts(upload, buffers, textures);
}

void D3D12Gpu::stageCityParts(const CityUpload& upload, std::vector<D3D12Staged>& buffers,
                              std::vector<D3D12Staged>& textures)
{
    buffers.resize(upload.buffers.size());
    for (size_t i = 0; i < upload.buffers.size(); ++i) {
        const std::vector<uint8_t>& bytes = upload.buffers[i].bytes;
        static_cast<void>(stageBytes(bytes.data(), bytes.size(), buffers[i]));
    }
    textures.resize(upload.textures.size());
    for (size_t i = 0; i < upload.textures.size(); ++i) {
        const CityUpload::Texture& texture = upload.textures[i];
        std::vector<D3D12TexelLevel> levels;
        for (size_t k = 0; k < texture.levels.size(); ++k)
            levels.push_back({texture.levels[k], k < texture.rowPitches.size() ? texture.rowPitches[k] : 0,
                              std::max(1u, texture.width >> k), std::max(1u, texture.height >> k),
                              uint32_t(std::max(texture.texelSize, 0)), uint32_t(k)});
        static_cast<void>(stageTexels(levels, textures[i]));
    }
}

} // namespace qv
