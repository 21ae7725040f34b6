// The modern ground on this backend: the tile stage's tile set put on the device, and its
// pass at the ground's batch: the frame's chunks drawn one indexed draw each, in one to three
// passes over the same chunk list (a depth pre-pass when the fog wants one, the colour pass,
// the mask-bit pass that marks the ground's pixels in the stencil).
#include "render/d3d12/ground/d3d12_ground_door.h"

#include "platform/log.h"
#include "render/d3d12/d3d12_impl.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/display/render_scale.h"
#include "render/frame/fog_pass.h"
#include "render/sky/fog.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/tile_ground.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kFogRegister = 1;
constexpr uint32_t kTileViewRegister = 9;
constexpr uint32_t kColourTexture = 7;
constexpr uint32_t kMaskTexture = 8;
constexpr uint32_t kWordTexture = 54;
constexpr uint32_t kLiveTexture = 55;
constexpr uint32_t kTileSampler = 5;

D3D12_SAMPLER_DESC tileSamplerDesc(const TileSamplerChoice& choice)
{
    D3D12_SAMPLER_DESC desc{};
    desc.Filter = choice.filterClass == 0   ? D3D12_FILTER_MIN_MAG_MIP_POINT
                  : choice.filterClass == 1 ? D3D12_FILTER_MIN_MAG_MIP_LINEAR
                                            : D3D12_FILTER_ANISOTROPIC;
    desc.AddressU = desc.AddressV = desc.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    desc.MipLODBias = 0;
    desc.MaxAnisotropy = choice.filterClass == 2 ? choice.anisotropy : 1;
    desc.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    desc.MinLOD = 0;
    desc.MaxLOD = float(choice.largestLevel);
    return desc;
}

} // namespace

void D3D12Renderer::Impl::uploadTiles()
{
    const TileStage& stage = resolve.terrain->tiles;
    TileUploadInputs in;
    in.tiles = stage.tileGround.get();
    in.identity = stage.generation;
    in.chunksRemade = stage.builtSaved;
    in.baseVertices = uint32_t(stage.savedVertices);
    in.baseIndices = uint32_t(stage.savedIndices);
    in.chunkVersion = stage.chunksRemade;
    tileGround.uploadTiles(gpu, pipelines, drawState, mipChain, in);
    if (!tileGround.reason.empty())
        logStatus("d3d12", "the tile set was not uploaded: %s", tileGround.reason.c_str());
}

bool D3D12Renderer::Impl::drawModernGround()
{
    TerrainStage& stage = *resolve.terrain;
    const TileGround* tiles = stage.tiles.tileGround.get();
    const D3D12Program* vertex = programSet.program(kConsoleGroup, "vsTile");
    if (!tileStage() || !tileGround.ready || !tiles || !tiles->built || !vertex)
        return false;
    const RendererOptions& options = planes.options();

    // The tile sampler follows the texture filter and the atlas's finest tile; the frame
    // draws through its copy at the render scale's bias when the world has a set of its own.
    const TileSamplerChoice choice = tileSamplerChoice(options.anisotropy, options.textureLinear,
                                                       smallestTileSide(*tiles) * tiles->colourScale);
    if (modernGround.sampler == 0 || !(choice == modernGround.samplerMadeFor)) {
        modernGround.sampler = gpu.createSampler(tileSamplerDesc(choice));
        modernGround.samplerMadeFor = choice;
    }
    const RenderScale scale = renderScale();
    const float bias = scale.ownSet ? scale.mipBias : 0.0f;

    const DrawBindings saved = drawState.bindings();
    drawState.textures[kColourTexture] = &tileGround.colour;
    drawState.textures[kMaskTexture] = &tileGround.mask;
    drawState.textures[kWordTexture] = tileGround.words.resource ? &tileGround.words : nullptr;
    const TileStage& tileFrame = stage.tiles;
    uploadRecordTable();
    drawState.textures[kLiveTexture] = tileGround.table.resource ? &tileGround.table : nullptr;
    drawState.texturesChanged = true;
    drawState.samplers[kTileSampler] = gpu.biasedSampler(modernGround.sampler, bias);
    drawState.samplersChanged = true;
    // Both sides, as the console draws the title's quads whichever way they turn: taken as
    // backs, the title's ground tiles are all dropped. The tiles behind the camera are cut
    // where w reaches 0.
    drawState.desc.raster = fixedStates.solidRaster;
    // The title's drawing area in video memory: its corners moved by the drawing offset.
    const DisplayMap::TargetRect area = frameMap.toTargetRect(
        stage.x0 + stage.offsetX, stage.y0 + stage.offsetY, stage.x1 + 1 + stage.offsetX, stage.y1 + 1 + stage.offsetY);
    drawState.scissor = {area.left, area.top, area.right, area.bottom};

    const FogPass fog = FogBand::compose(resolve, options, false, false, 0.0f);
    const uint32_t fogBytes = uint32_t(sizeof fog.batch);
    drawState.constants[kFogRegister] = gpu.uploadConstants(
        &fog.batch, fogBytes, std::max(fogBytes, programs.largestConstants()[kFogRegister]));

    modernGround.chunks = uint32_t(tileFrame.visibleChunks.size());
    modernGround.triangles = 0;
    modernGround.maskChunks = 0;
    for (const VisibleChunk& chunk : tileFrame.visibleChunks)
        if (chunk.chunk < tiles->chunks.size())
            modernGround.triangles += tiles->chunks[chunk.chunk].indexCount / 3;

    // The frame marks this view already when every ground primitive it replaced carried
    // the mask bit.
    const bool marksView = stage.groundPrimitives > 0 && stage.flaggedPrimitives == stage.groundPrimitives;
    const D3D12_BLEND_DESC* blends[3] = {&fixedStates.consoleBlend[0], &fixedStates.alphaWeightedBlend[0],
                                         &fixedStates.noColourBlend};
    const float factor[4] = {1, 1, 1, 1};
    for (const TileGroundPass& pass : tileGroundPasses(fog.fogDepth, options.depth, fog.fogOn, marksView)) {
        drawState.depthStencil = fixedStates.maskDepth[maskDepthIndex(pass.stencil != 0, pass.depthVariant, false)];
        drawState.stencilRef = uint32_t(pass.stencil);
        drawState.setBlend(*blends[pass.blendVariant], factor);
        drawGroundChunks(programSet.program(kConsoleGroup, pass.program == 1 ? "psTileStencil" : "psTile"));
        if (pass.program == 1)
            modernGround.maskChunks = modernGround.chunks;
    }
    if (options.depth)
        modernGround.depthLaid = true;
    drawState.setBindings(saved);
    ++modernGround.frames;
    return true;
}

void D3D12Renderer::Impl::drawGroundChunks(const D3D12Program* pixel)
{
    const TileStage& tileFrame = resolve.terrain->tiles;
    const TileGround& tiles = *tileFrame.tileGround;
    // The record table is read only while it holds the stage's live palette as it is now.
    const bool liveCurrent = tileFrame.paletteLive && tileGround.words.resource && tileGround.table.resource &&
                             tileGround.tableGeneration == int64_t(tileFrame.paletteGeneration);
    if (modernGround.inputLayout == 0)
        modernGround.inputLayout = programs.createInputLayout({{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0},
                                                               {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, 0, 0},
                                                               {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 20, 0, 0}});
    drawState.vertexProgram = programSet.program(kConsoleGroup, "vsTile");
    drawState.pixelAsked = pixel;
    drawState.pixelProgram = pixel;
    drawState.desc.vertexProgram = drawState.vertexProgram ? drawState.vertexProgram->id : 0;
    drawState.desc.pixelProgram = pixel ? pixel->id : 0;
    drawState.desc.inputLayout = modernGround.inputLayout;

    // The chunks made again lie in the tail's buffers, numbered from the tail's start.
    const auto bindSet = [this](bool tail) {
        const D3D12HostBuffer& vertices = tail ? tileGround.tailVertices : tileGround.vertices;
        const D3D12HostBuffer& indices = tail ? tileGround.tailIndices : tileGround.indices;
        drawState.vertexBuffer = {vertices.resource->GetGPUVirtualAddress(), uint32_t(vertices.size),
                                  uint32_t(sizeof(TileVertex))};
        drawState.indexBuffer = {indices.resource->GetGPUVirtualAddress(), uint32_t(indices.size),
                                 DXGI_FORMAT_R32_UINT};
    };
    const bool hasTail = tileGround.tailVertices.resource && tileGround.tailIndices.resource;
    bool inTail = false;
    bindSet(false);
    TileView view = tileFrame.view;
    if (!liveCurrent)
        view.tileReach[1] = 0;
    const uint32_t viewBytes = uint32_t(sizeof view);
    for (const VisibleChunk& visible : tileFrame.visibleChunks) {
        if (visible.chunk >= tiles.chunks.size())
            continue;
        const TileChunk& chunk = tiles.chunks[visible.chunk];
        const bool tail = hasTail && chunk.firstIndex >= tileGround.tailIndex;
        if (tail != inTail) {
            inTail = tail;
            bindSet(tail);
        }
        view.tileChunk[0] = visible.x;
        view.tileChunk[1] = visible.y;
        view.tileChunk[2] = visible.z;
        drawState.constants[kTileViewRegister] = gpu.uploadConstants(
            &view, viewBytes, std::max(viewBytes, programs.largestConstants()[kTileViewRegister]));
        const uint32_t first = tail ? chunk.firstIndex - tileGround.tailIndex : chunk.firstIndex;
        const int32_t base = int32_t(tail ? chunk.firstVertex - tileGround.tailVertex : chunk.firstVertex);
        if (!drawState.drawIndexed(chunk.indexCount, 1, first, base, 0))
            ++drawFailures;
    }
}

} // namespace qv
