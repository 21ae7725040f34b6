#pragma once
// The records the device layer builds ray-tracing structures from: triangle geometries of
// a bottom level, instances of a top level, a world mesh a worker staged, and the query
// that reads a structure's compacted size back. Also the fixed instance masks and id bits
// the programs and the top levels share, and the layer's structure counters.

#include "render/d3d12/device/d3d12_texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Instance masks and id bits; the programs receive the same values as defines.
inline constexpr uint32_t RT_MASK_MODELS = 0x09; // still models carry 0x01, moving bodies 0x08
inline constexpr uint32_t RT_MASK_MOVERS = 0x08;
inline constexpr uint32_t RT_MASK_WORLD = 0x02;
inline constexpr uint32_t RT_MASK_BUILDINGS = 0x04;
inline constexpr uint32_t RT_MASK_TREES = 0x04; // in the forest's own top level
inline constexpr uint32_t RT_ID_TREE = 0x200000;
inline constexpr uint32_t RT_ID_WORLD = 0x400000;
inline constexpr uint32_t RT_ID_MORPHED = 0x800000;
inline constexpr uint32_t RT_ID_MOVER = 0x100000;
inline constexpr uint32_t RT_INSTANCE_CULL_DISABLE = 1;

struct RtGeometry {
    uint64_t vertexAddress = 0;
    uint32_t vertexCount = 0;
    uint32_t vertexStride = 0;
    uint32_t vertexFormat = 0;
    uint64_t indexAddress = 0; // 0: not indexed
    uint32_t indexCount = 0;
    uint32_t indexFormat = 0;
    uint64_t transformAddress = 0; // a 3x4 row-major float matrix; 0: none
    bool opaque = false;
    uint64_t micromapArrayAddress = 0; // 0: no micromaps
    uint64_t micromapIndexAddress = 0;
    uint32_t micromapIndexFormat = 0;
    uint32_t micromapBaseLocation = 0;
};

struct RtInstance {
    float transform[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}; // rows x, y, z; column 4 the translation
    uint32_t id = 0;                                            // low 24 bits
    uint32_t mask = 0;                                          // low 8 bits
    uint32_t contribution = 0;                                  // to the hit group index, low 24 bits
    uint32_t flags = 0;                                         // low 8 bits
    const D3D12Texture* structure = nullptr;
    uint64_t structureAddress = 0; // used when the record is null or holds no resource
};

struct RtCompactQuery {
    D3D12Texture info; // 256 bytes, the post-build info's destination
    D3D12HostBuffer readback;
    uint64_t fence = 0; // 0: nothing pending
};

// A world mesh's inputs: R32G32B32 float vertices (stride 12), then R32 indices.
struct RtStagedMesh {
    D3D12Held<ID3D12Resource> upload;
    D3D12Held<ID3D12Resource> result;
    D3D12Held<ID3D12Resource> scratch;
    RtCompactQuery query;
    uint64_t resultBytes = 0;
    uint64_t indexOffset = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0; // 0: not indexed
    std::string reason;      // why the mesh was not staged
};

// The arrays a bottom level's build inputs point into; they must outlive the build call.
struct RtGeometryDescStorage {
    std::vector<D3D12_RAYTRACING_GEOMETRY_DESC> geometries;
    std::vector<D3D12_RAYTRACING_GEOMETRY_TRIANGLES_DESC> triangles;
    std::vector<D3D12_RAYTRACING_GEOMETRY_OMM_LINKAGE_DESC> linkages;
};

// The build inputs of a bottom level over the geometries, fast to trace.
D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS
rtGeometryDescs(const RtGeometry* geometries, uint32_t count, bool allowCompaction, RtGeometryDescStorage& storage);

struct D3D12RtCounters {
    uint64_t structuresBuilt = 0;
    uint64_t reusedBuilds = 0;
    uint64_t compactions = 0;
    uint64_t bytesHeld = 0; // a compaction takes off what it frees
};

} // namespace qv
