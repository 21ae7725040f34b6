#include "render/d3d12/ground/d3d12_tile_ground.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "world/terrain/tile_ground.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qv {

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// An upload-heap buffer holding the bytes; none (with the device's reason) when refused.
D3D12HostBuffer hostCopy(D3D12Gpu& gpu, const void* bytes, uint64_t size, std::string& error)
{
    D3D12HostBuffer buffer = gpu.createUploadBuffer(size, &error);
    if (buffer.resource && buffer.mapped)
        std::memcpy(buffer.mapped, bytes, size);
    return buffer;
}

void letGo(D3D12Gpu& gpu, D3D12HostBuffer& buffer)
{
    if (buffer.resource)
        gpu.releaseLater(std::move(buffer.resource));
    buffer = D3D12HostBuffer();
}

} // namespace

void D3D12TileGround::releaseBuffers(D3D12Gpu& gpu)
{
    letGo(gpu, vertices);
    letGo(gpu, indices);
    letGo(gpu, tailVertices);
    letGo(gpu, tailIndices);
}

double D3D12TileGround::uploadRemadeChunks(D3D12Gpu& gpu, const TileUploadInputs& in)
{
    const auto start = std::chrono::steady_clock::now();
    letGo(gpu, tailVertices);
    letGo(gpu, tailIndices);
    const TileGround& t = *in.tiles;
    tailVertex = in.chunksRemade ? in.baseVertices : uint32_t(t.vertices.size());
    tailIndex = in.chunksRemade ? in.baseIndices : uint32_t(t.indices.size());
    if (t.vertices.size() > tailVertex && t.indices.size() > tailIndex) {
        std::string error;
        tailVertices = hostCopy(gpu, t.vertices.data() + tailVertex,
                                (t.vertices.size() - tailVertex) * sizeof(TileVertex), error);
        if (tailVertices.resource)
            tailIndices = hostCopy(gpu, t.indices.data() + tailIndex, (t.indices.size() - tailIndex) * sizeof(uint32_t),
                                   error);
        if (!tailVertices.resource || !tailIndices.resource) {
            ready = false;
            reason = "the tile mesh's chunks made again were refused: " + error;
            return 0;
        }
    }
    chunkVersion = in.chunkVersion;
    ++uploads;
    ++chunkUploads;
    lastUploadMs = msSince(start);
    return lastUploadMs;
}

bool D3D12TileGround::makeAtlases(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                  D3D12MipChain& chain, const TileGround& t)
{
    std::string error;
    D3D12TextureDesc desc;
    desc.width = t.colourWidth;
    desc.height = t.colourHeight;
    desc.mipLevels = D3D12MipChain::levelsFor(std::max(t.colourWidth, t.colourHeight));
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.shaderView = true;
    desc.renderTarget = true;
    if (!gpu.createCommittedTexture(desc, colour, &error)) {
        reason = "the tile atlas was refused: " + error;
        return false;
    }
    gpu.uploadTexels(colour, t.colourTexels.data(), int32_t(t.colourWidth * 4), 0, 0, t.colourWidth, t.colourHeight, 4,
                     0);
    if (!chain.make(gpu, pipelines, drawState, colour)) {
        reason = "the tile atlas's mip chain was not made: " + chain.reason();
        return false;
    }
    D3D12TextureDesc one;
    one.width = t.atlasWidth;
    one.height = t.atlasHeight;
    one.format = DXGI_FORMAT_R8_UNORM;
    one.shaderView = true;
    if (!gpu.createCommittedTexture(one, mask, &error)) {
        reason = "the tile mask atlas was refused: " + error;
        return false;
    }
    gpu.uploadTexels(mask, t.maskTexels.data(), int32_t(t.atlasWidth), 0, 0, t.atlasWidth, t.atlasHeight, 1, 0);
    // The word map is drawn without when the words do not cover the mask, or the device
    // refuses it.
    one.format = DXGI_FORMAT_R16_UINT;
    if (t.paletteEntries.size() == size_t(t.atlasWidth) * t.atlasHeight &&
        gpu.createCommittedTexture(one, words, nullptr))
        gpu.uploadTexels(words, t.paletteEntries.data(), int32_t(t.atlasWidth * 2), 0, 0, t.atlasWidth, t.atlasHeight,
                         2, 0);
    atlasWidth = t.colourWidth;
    atlasHeight = t.colourHeight;
    atlasLevels = desc.mipLevels;
    return true;
}

void D3D12TileGround::uploadTiles(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                  D3D12MipChain& chain, const TileUploadInputs& in)
{
    const TileGround* t = in.tiles;
    const bool sameSet = t && identity == in.identity;
    if (ready && vertices.resource && sameSet && t->built) {
        const uint32_t wantVertices = in.chunksRemade ? in.baseVertices : uint32_t(t->vertices.size());
        const uint32_t wantIndices = in.chunksRemade ? in.baseIndices : uint32_t(t->indices.size());
        if (baseVertices >= wantVertices && baseIndices >= wantIndices) {
            uploadRemadeChunks(gpu, in);
            return;
        }
    }
    ready = false;
    releaseBuffers(gpu);
    baseVertices = baseIndices = 0;
    const bool reuse = colour.resource && mask.resource && sameSet;
    if (!reuse) {
        colour.reset();
        mask.reset();
        words.reset();
    }
    if (!t || !t->built || t->vertices.empty() || t->indices.empty() || t->colourWidth == 0 || t->colourHeight == 0 ||
        t->atlasWidth == 0 || t->atlasHeight == 0)
        return;
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    vertices = hostCopy(gpu, t->vertices.data(), t->vertices.size() * sizeof(TileVertex), error);
    if (vertices.resource)
        indices = hostCopy(gpu, t->indices.data(), t->indices.size() * sizeof(uint32_t), error);
    if (!vertices.resource || !indices.resource) {
        reason = "the tile mesh was refused: " + error;
        return;
    }
    if (!reuse && !makeAtlases(gpu, pipelines, drawState, chain, *t))
        return;
    chunkVersion = in.chunkVersion;
    identity = in.identity;
    baseVertices = uint32_t(t->vertices.size());
    baseIndices = uint32_t(t->indices.size());
    tailVertex = tailIndex = 0;
    ready = true;
    reason.clear();
    ++uploads;
    lastUploadMs = msSince(start);
}

} // namespace qv
