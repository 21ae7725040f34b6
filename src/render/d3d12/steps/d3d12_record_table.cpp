// The frame's record table: the tile stage's live palette, a 256-byte record a row of 16
// float texels, held on the device for the modern ground's programs.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/ground/d3d12_ground_door.h"
#include "render/pass_prep/tile_ground_passes.h"
#include "world/ground/terrain_stage.h"

namespace qv {

void D3D12Renderer::Impl::uploadRecordTable()
{
    const TileStage& records = resolve.terrain->tiles;
    if (!records.paletteLive || !tileGround.words.resource ||
        tileGround.tableGeneration == int64_t(records.paletteGeneration))
        return;
    const uint32_t rows = livePaletteRows(records.livePalette.size());
    if (rows == 0)
        return;
    if (!tileGround.table.resource || tileGround.tableRows != rows) {
        tileGround.table.reset();
        tileGround.tableRows = 0;
        D3D12TextureDesc desc;
        desc.width = kLivePaletteWidth;
        desc.height = rows;
        desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        desc.shaderView = true;
        if (!gpu.createCommittedTexture(desc, tileGround.table, nullptr)) {
            tileGround.table.reset();
            return;
        }
        tileGround.tableRows = rows;
    }
    gpu.uploadTexels(tileGround.table, records.livePalette.data(), int32_t(kLivePaletteRowBytes), 0, 0,
                     kLivePaletteWidth, rows, 16, 0);
    tileGround.tableGeneration = int64_t(records.paletteGeneration);
}

} // namespace qv
