// The modern ground's tile set on the device: its three programs and fixed objects, the
// upload of a new tile set's mesh, colour atlas, mask and palette-entry map, the upload of
// only the remade tail when the same tile set changes, and the tile sampler kept in step
// with the texture filter.
#include "render/d3d11/ground/d3d11_ground.h"

#include "base/fnv64.h"
#include "render/d3d11/device/immutable_buffer.h"
#include "render/pass_prep/tile_ground_passes.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/tile_ground.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

// The tile set's content: its mesh's words.
uint64_t tileContentKey(const TileGround& tiles)
{
    uint64_t key = Fnv64::start;
    for (const TileVertex& v : tiles.vertices) {
        uint32_t words[6];
        std::memcpy(words, &v, sizeof words);
        for (uint32_t word : words)
            key = fnv64Step(key, word);
    }
    for (uint32_t index : tiles.indices)
        key = fnv64Step(key, index);
    return key;
}

} // namespace

bool D3D11Ground::createTilePrograms(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    if (w.tileProgramsMade)
        return true;
    if (!w.tileError.empty() || !face.device)
        return false;
    const char* entries[2] = {"vsTile", "psTile"};
    std::array<gfx::Ref<gfx::ShaderBlob>, 2> blobs;
    for (size_t i = 0; i < 2; ++i) {
        std::string error;
        if (!face.compileShader(0, entries[i], i == 0 ? "vs_5_0" : "ps_5_0", blobs[i], &error)) {
            w.tileError = "the tile shaders did not compile: " + error;
            std::printf("d3d11: %s\n", w.tileError.c_str());
            return false;
        }
    }
    for (size_t i = 0; i < 2; ++i)
        (void)face.device->createShader(i == 0 ? gfx::ShaderStage::Vertex : gfx::ShaderStage::Pixel, blobs[i]->data(),
                                        blobs[i]->size(), w.tilePrograms[i]);
    const std::vector<gfx::D3d11InputElement> layout = {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0},
                                                        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12},
                                                        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 20}};
    w.tileLayout = nullptr;
    if (gfx::failed(face.device->createInputLayout(layout, blobs[0]->data(), blobs[0]->size(), w.tileLayout))) {
        w.tileError = "the tile input layout could not be made";
        return false;
    }
    const gfx::D3d11BufferDesc view{112, gfx::D3d11Usage::Dynamic, gfx::kBindConstantBuffer, gfx::kCpuWrite, 0, 0};
    (void)face.device->createBuffer(view, nullptr, w.tileViewBlock);
    gfx::D3d11RasterizerDesc raster;
    if (face.consoleRasterizer)
        raster = face.consoleRasterizer->desc();
    else
        raster.scissor = true;
    // Both sides: the tiles keep the turn of the title's own quads, which the console never
    // culls by, so a side taken as the back would drop whole tiles of a title that winds its
    // ground the other way.
    raster.cull = gfx::D3d11Cull::None;
    (void)face.device->createRasterizerState(raster, w.tileRasterizer);
    w.tileProgramsMade = true;
    return true;
}

void D3D11Ground::uploadTileMesh(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    const TileStage& stage = face.scene.terrain->tiles;
    const TileGround* tiles = stage.tileGround.get();
    const bool ready = tiles && tiles->built;
    if (w.tileSetUploaded && w.tileVertices && ready && stage.generation == w.tileGeneration) {
        const uint64_t vertices = stage.builtSaved ? stage.savedVertices : tiles->vertices.size();
        const uint64_t indices = stage.builtSaved ? stage.savedIndices : tiles->indices.size();
        if (w.tileVertexCount >= vertices && w.tileIndexCount >= indices) {
            w.prefixVertices = vertices;
            w.prefixIndices = indices;
            uploadTileChunks(face, *tiles, tileContentKey(*tiles));
            return;
        }
    }
    w.tileSetUploaded = false;
    w.tileVertices = w.tileIndices = w.chunkVertices = w.chunkIndices = nullptr;
    w.tileColour = nullptr;
    w.tileColourView = nullptr;
    w.tileMask = {};
    w.tileWord = {};
    w.tileVertexCount = w.tileIndexCount = w.chunkVertexCount = w.chunkIndexCount = 0;
    w.prefixVertices = w.prefixIndices = 0;
    w.tileColourLevels = 0;
    w.tileRemembered = -1;
    if (!face.device || !ready || tiles->vertices.empty() || tiles->indices.empty() || tiles->colourTexels.empty() ||
        tiles->maskTexels.empty())
        return;
    const auto started = std::chrono::steady_clock::now();
    const auto refuse = [&](const char* message) { w.tileError = message; };

    if (!createImmutableBuffer(*face.device, tiles->vertices.data(), tiles->vertices.size() * sizeof(TileVertex),
                               gfx::kBindVertexBuffer, w.tileVertices))
        return refuse("the tile vertex buffer was refused");
    if (!createImmutableBuffer(*face.device, tiles->indices.data(), tiles->indices.size() * 4, gfx::kBindIndexBuffer,
                               w.tileIndices))
        return refuse("the tile index buffer was refused");

    const uint32_t width = tiles->colourWidth, height = tiles->colourHeight;
    if (tiles->colourTexels.size() < size_t(width) * height ||
        !makeChainedTexture(*face.device, width, height, 1, DXGI_FORMAT_R8G8B8A8_UNORM, w.tileColour,
                            &w.tileColourView))
        return refuse("the tile atlas was refused");
    face.context->updateSubresource(*w.tileColour, 0, nullptr, tiles->colourTexels.data(), width * 4, 0);
    face.mipChain.build(face.context.get(), w.tileColour.get());
    w.tileColourLevels = w.tileColour->desc().mipLevels;

    const uint32_t maskTexels = tiles->atlasWidth * tiles->atlasHeight;
    if (tiles->maskTexels.size() < maskTexels ||
        !createGroundTexture(*face.device, tiles->atlasWidth, tiles->atlasHeight, DXGI_FORMAT_R8_UNORM,
                             tiles->maskTexels.data(), tiles->atlasWidth, w.tileMask.texture, w.tileMask.view))
        return refuse("the tile mask atlas was refused");
    if (tiles->paletteEntries.size() == maskTexels &&
        !createGroundTexture(*face.device, tiles->atlasWidth, tiles->atlasHeight, DXGI_FORMAT_R16_UINT,
                             tiles->paletteEntries.data(), tiles->atlasWidth * 2, w.tileWord.texture, w.tileWord.view))
        w.tileWord = {};

    w.tileAtlasWidth = width;
    w.tileAtlasHeight = height;
    w.tileKey = tileContentKey(*tiles);
    w.tileVertexCount = tiles->vertices.size();
    w.tileIndexCount = tiles->indices.size();
    w.tileGeneration = stage.generation;
    w.tileSetUploaded = true;
    ++w.tileUploads;
    w.tileUploadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void D3D11Ground::uploadTileChunks(const D3D11GroundFace& face, const TileGround& tiles, uint64_t key)
{
    D3D11Ground& w = *this;
    const auto started = std::chrono::steady_clock::now();
    w.chunkVertices = nullptr;
    w.chunkVertexCount = w.chunkIndexCount = 0;
    const uint64_t a = w.prefixVertices, b = w.prefixIndices;
    if (tiles.vertices.size() > a && tiles.indices.size() > b) {
        if (!createImmutableBuffer(*face.device, tiles.vertices.data() + a,
                                   (tiles.vertices.size() - a) * sizeof(TileVertex), gfx::kBindVertexBuffer,
                                   w.chunkVertices) ||
            !createImmutableBuffer(*face.device, tiles.indices.data() + b, (tiles.indices.size() - b) * 4,
                                   gfx::kBindIndexBuffer, w.chunkIndices)) {
            w.chunkVertices = nullptr;
            w.chunkIndices = nullptr;
            w.tileSetUploaded = false;
            w.tileError = "the tile mesh's chunks made again were refused";
            return;
        }
        w.chunkVertexCount = tiles.vertices.size() - a;
        w.chunkIndexCount = tiles.indices.size() - b;
    }
    w.tileKey = key;
    ++w.tileUploads;
    ++w.tileChunkUpdates;
    w.tileUploadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void D3D11Ground::updateTileSampler(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    const TileGround* tiles = face.scene.terrain->tiles.tileGround.get();
    const uint32_t side = tiles && tiles->built ? smallestTileSide(*tiles) * tiles->colourScale : 0;
    const TileSamplerChoice choice = tileSamplerChoice(face.options.anisotropy, face.options.textureLinear, side);
    const uint32_t anisotropy = choice.anisotropy;
    const gfx::D3d11Filter filter = choice.filterClass == 0   ? gfx::D3d11Filter::Point
                                    : choice.filterClass == 2 ? gfx::D3d11Filter::Anisotropic
                                                              : gfx::D3d11Filter::Linear;
    const float maxLod = float(choice.largestLevel);
    if (w.tileSampler && filter == w.tileFilter && anisotropy == w.tileAnisotropy && maxLod == w.tileMaxLod)
        return;
    gfx::D3d11SamplerDesc desc;
    desc.filter = filter;
    desc.addressU = desc.addressV = desc.addressW = gfx::D3d11Address::Clamp;
    desc.maxAnisotropy = filter == gfx::D3d11Filter::Anisotropic ? anisotropy : 1;
    desc.comparison = gfx::D3d11Comparison::Never;
    std::fill(std::begin(desc.border), std::end(desc.border), 0.0f);
    desc.minLod = 0;
    desc.maxLod = maxLod;
    w.tileSampler = nullptr;
    (void)face.device->createSamplerState(desc, w.tileSampler);
    w.tileFilter = filter;
    w.tileAnisotropy = anisotropy;
    w.tileMaxLod = maxLod;
}

} // namespace qv
