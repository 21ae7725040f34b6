#pragma once
// A tile set on the Direct3D 12 device: its mesh in upload-heap buffers the CPU writes
// (with a tail of the chunks made again), its colour atlas with its mip chain, its mask
// atlas, its word map and the frame's record table. The atlases outlive mesh rebuilds of the same tile set, and a
// change of a few chunks sends only the appended tail.

#include "render/d3d12/device/d3d12_device_door.h"

#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;
class D3D12MipChain;
class D3D12Pipelines;
struct D3D12DrawState;
struct TileGround;

// What an upload reads of the tile stage: the tile set in force and its identity, the
// counts before the appended chunks when chunks were made again, and the chunk version.
struct TileUploadInputs {
    const TileGround* tiles = nullptr;
    uint64_t identity = 0;
    bool chunksRemade = false;
    uint32_t baseVertices = 0;
    uint32_t baseIndices = 0;
    uint64_t chunkVersion = 0;
};

struct D3D12TileGround {
    D3D12HostBuffer vertices; // 24 bytes a vertex
    D3D12HostBuffer indices;  // 32-bit
    D3D12HostBuffer tailVertices;
    D3D12HostBuffer tailIndices;
    uint64_t identity = 0;
    uint32_t baseVertices = 0; // what the mesh buffers hold
    uint32_t baseIndices = 0;
    uint32_t tailVertex = 0; // the tail's first vertex and index
    uint32_t tailIndex = 0;
    D3D12Texture colour; // tileColour, t7
    D3D12Texture mask;   // tileMask, t8
    D3D12Texture words;  // tileWord, t54
    // The frame's record table (tileLive, t55), which the ground reads beside its word map:
    // 16 texels a row, a row for every 256-byte record of the tile stage's live palette; its
    // row count and the palette generation it holds (-1 none yet).
    D3D12Texture table;
    uint32_t tableRows = 0;
    int64_t tableGeneration = -1;
    uint32_t atlasWidth = 0;
    uint32_t atlasHeight = 0;
    uint32_t atlasLevels = 0;
    bool ready = false;
    uint64_t uploads = 0;
    uint64_t chunkUploads = 0;
    double lastUploadMs = 0;
    uint64_t chunkVersion = 0;
    std::string reason;

    // The whole tile set, or only its tail when the mesh on the device still holds the rest.
    void uploadTiles(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState, D3D12MipChain& chain,
                     const TileUploadInputs& in);
    // The chunks appended since the mesh was sent; the milliseconds it took (0 when refused).
    double uploadRemadeChunks(D3D12Gpu& gpu, const TileUploadInputs& in);

private:
    void releaseBuffers(D3D12Gpu& gpu);
    [[nodiscard]] bool makeAtlases(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                   D3D12MipChain& chain, const TileGround& tiles);
};

} // namespace qv
