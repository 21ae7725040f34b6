// The modern ground's live palette held on the device: the palette rows the tile programs
// read, made again when their count changes and written when the palette's generation does.
#include "render/d3d12/ground/d3d12_modern_ground.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/pass_prep/tile_ground_passes.h"

namespace qv {

bool D3D12ModernGround::holdLivePalette(D3D12Gpu& gpu, const std::vector<float>& palette, uint64_t generation)
{
    const uint32_t rows = livePaletteRows(palette.size());
    if (rows == 0)
        return false;
    if (live.resource && liveRows == rows && liveGeneration == generation)
        return true;
    if (!live.resource || liveRows != rows) {
        live.reset();
        liveRows = 0;
        D3D12TextureDesc desc;
        desc.width = kLivePaletteWidth;
        desc.height = rows;
        desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        desc.shaderView = true;
        if (!gpu.createCommittedTexture(desc, live, nullptr))
            return false;
        liveRows = rows;
    }
    gpu.uploadTexels(live, palette.data(), int32_t(kLivePaletteRowBytes), 0, 0, kLivePaletteWidth, rows, 16, 0);
    liveGeneration = generation;
    return true;
}

} // namespace qv
