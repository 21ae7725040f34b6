// The modern ground drawn from its tile set: the frame's visible chunks placed one by one,
// with a depth prepass and a blended colour pass when the fog wants them, the colour pass
// laying the stencil mark where tiles are seen, and the live palette's texels kept up to date.
#include "render/d3d11/ground/d3d11_ground.h"
#include "render/frame/fog_pass.h"
#include "render/pass_prep/tile_ground_passes.h"
#include "render/sky/fog.h"
#include "world/ground/terrain_stage.h"

#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

bool D3D11Ground::drawTileGround(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    if (!w.passes.tileGround || !face.scene.terrain)
        return false;
    TerrainStage& stage = *face.scene.terrain;
    const TileGround* tiles = stage.tiles.tileGround.get();
    if (!tiles || !tiles->built)
        return false;
    updateTileSampler(face);
    face.context->setInputLayout(w.tileLayout.get());
    face.context->setTopology(gfx::D3d11Topology::TriangleList);
    face.context->setShader(gfx::ShaderStage::Vertex, w.tilePrograms[0].get());
    // The shared part and the atmosphere as every world pass binds them, then the tile
    // programs' own: the frame and the fog batch, and the tiles' view block at register 9.
    bindShared(face, atmosphereInputs(face));
    gfx::D3d11Buffer* batch = face.blocks[size_t(ConsoleBlock::Batch)].get();
    gfx::D3d11Buffer* own[2] = {face.blocks[size_t(ConsoleBlock::Frame)].get(), batch};
    gfx::D3d11Buffer* tileView = w.tileViewBlock.get();
    for (const gfx::ShaderStage stage : {gfx::ShaderStage::Vertex, gfx::ShaderStage::Pixel}) {
        face.context->setConstantBuffers(stage, 0, 2, own);
        face.context->setConstantBuffers(stage, 9, 1, &tileView);
    }
    gfx::D3d11ShaderResourceView* atlas[2] = {w.tileColourView.get(), w.tileMask.view.get()};
    face.context->setShaderResources(gfx::ShaderStage::Pixel, 7, 2, atlas);
    // The live texels: 16 a row, one row for every 256 bytes of the live palette; the texture
    // is written again in place at each new generation of the same size.
    const std::vector<float>& live = stage.tiles.livePalette;
    const uint32_t rows = livePaletteRows(live.size());
    if (stage.tiles.paletteLive && w.tileWord.view && w.tileLiveGeneration != stage.tiles.paletteGeneration &&
        rows > 0) {
        if (!w.tileLive.texture || w.tileLiveRows != rows) {
            w.tileLiveRows = 0;
            if (createGroundTexture(*face.device, kLivePaletteWidth, rows, DXGI_FORMAT_R32G32B32A32_FLOAT, live.data(),
                                    kLivePaletteRowBytes, w.tileLive.texture, w.tileLive.view,
                                    gfx::D3d11Usage::Default))
                w.tileLiveRows = rows;
        } else {
            face.context->updateSubresource(*w.tileLive.texture, 0, nullptr, live.data(), kLivePaletteRowBytes, 0);
        }
        if (w.tileLive.texture && w.tileLiveRows == rows)
            w.tileLiveGeneration = stage.tiles.paletteGeneration;
    }
    gfx::D3d11ShaderResourceView* wordViews[2] = {w.tileWord.view.get(), w.tileLive.view.get()};
    face.context->setShaderResources(gfx::ShaderStage::Pixel, 54, 2, wordViews);
    gfx::D3d11SamplerState* sampler = w.tileSampler.get();
    face.context->setSamplers(gfx::ShaderStage::Pixel, 5, 1, &sampler);
    face.context->setRasterizerState(w.tileRasterizer.get());
    const DisplayMap::Viewport view = face.frameMap.viewport();
    const gfx::D3d11Viewport viewport{view.x, view.y, view.width, view.height, 0, 1};
    face.context->setViewports(1, &viewport);
    // The title's viewport in video memory: its corners moved by the drawing offset.
    const DisplayMap::TargetRect area = face.frameMap.toTargetRect(
        stage.x0 + stage.offsetX, stage.y0 + stage.offsetY, stage.x1 + 1 + stage.offsetX, stage.y1 + 1 + stage.offsetY);
    const gfx::D3d11Rect scissor{area.left, area.top, area.right, area.bottom};
    face.context->setScissorRects(1, &scissor);
    const FogPass fog = FogBand::compose(face.scene, face.options, false, false, 0.0f);
    face.uploadBuffer(batch, &fog.batch, sizeof fog.batch);
    const int32_t stencil = stage.groundPrimitives > 0 && stage.flaggedPrimitives == stage.groundPrimitives ? 1 : 0;
    D3D11Ground::Passes& p = w.passes;
    tally.visibleTiles = stage.tiles.visibleChunks.size();
    const std::vector<TileGroundPass> variants = tileGroundPasses(fog.fogDepth, face.options.depth, fog.fogOn,
                                                                  stencil == 1, true);
    for (const TileGroundPass& variant : variants) {
        setWorldDepth(face, variant.stencil, variant.depthVariant);
        gfx::D3d11BlendState* blend = variant.blendVariant == 0   ? face.consoleBlend[0].get()
                                      : variant.blendVariant == 1 ? face.alphaBlend[0].get()
                                                                  : face.noColourBlend.get();
        face.context->setBlendState(blend, nullptr, 0xFFFFFFFF);
        drawTiles(face, variant.stencil == 1);
    }
    face.context->setBlendState(face.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
    if (face.options.depth)
        p.depthHoldsWorld = true;
    gfx::D3d11ShaderResourceView* none[2] = {};
    face.context->setShaderResources(gfx::ShaderStage::Pixel, 7, 2, none);
    face.context->setShaderResources(gfx::ShaderStage::Pixel, 54, 2, none);
    face.context->setIndexBuffer(nullptr, DXGI_FORMAT_UNKNOWN, 0);
    ++tally.tileFrames;
    if (face.builder.groundAtMarker)
        ++tally.tileMarkerFrames;
    return true;
}

void D3D11Ground::drawTiles(const D3D11GroundFace& face, bool marks)
{
    D3D11Ground& w = *this;
    const TerrainStage& stage = *face.scene.terrain;
    const TileGround& tiles = *stage.tiles.tileGround;
    face.context->setShader(gfx::ShaderStage::Pixel, w.tilePrograms[1].get());
    TileView view = stage.tiles.view;
    const bool liveCurrent = stage.tiles.paletteLive && w.tileLive.texture &&
                             w.tileLiveGeneration == stage.tiles.paletteGeneration;
    if (!liveCurrent)
        view.tileReach[1] = 0;
    const bool second = w.chunkVertices && w.chunkIndices;
    int pair = -1;
    for (const VisibleChunk& visible : stage.tiles.visibleChunks) {
        if (visible.chunk >= tiles.chunks.size())
            continue;
        const TileChunk& chunk = tiles.chunks[visible.chunk];
        const bool inSecond = second && chunk.firstIndex >= w.prefixIndices;
        if (int(inSecond) != pair) {
            pair = int(inSecond);
            gfx::D3d11Buffer* vertices[] = {inSecond ? w.chunkVertices.get() : w.tileVertices.get()};
            const uint32_t stride = 24, offset = 0;
            face.context->setVertexBuffers(0, 1, vertices, &stride, &offset);
            face.context->setIndexBuffer(inSecond ? w.chunkIndices.get() : w.tileIndices.get(), DXGI_FORMAT_R32_UINT,
                                         0);
        }
        view.tileChunk[0] = visible.x;
        view.tileChunk[1] = visible.y;
        view.tileChunk[2] = visible.z;
        face.uploadBuffer(w.tileViewBlock.get(), &view, sizeof view);
        const uint32_t first = inSecond ? chunk.firstIndex - uint32_t(w.prefixIndices) : chunk.firstIndex;
        const int32_t base = int32_t(inSecond ? chunk.firstVertex - w.prefixVertices : chunk.firstVertex);
        face.context->drawIndexed(chunk.indexCount, first, base);
        ++tally.tileDraws;
        tally.tileTriangles += chunk.indexCount / 3;
        if (marks)
            ++tally.stencilTiles;
    }
}

} // namespace qv
