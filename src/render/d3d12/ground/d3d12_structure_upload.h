#pragma once
// The folder's structures as the ground renderer draws them: the buildings' vertex and kind
// lists with the structures appended to the ground's own, and the lanes of the structures'
// materials (one 16-byte element a material).

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12Texture;
struct StructureLibrary;
struct StructureSet;
struct TerrainGround;

struct StructureBufferLists {
    std::vector<float> vertices; // twelve words a record, the ground's first
    std::vector<float> kinds;    // four floats a kind, the ground's first
    uint32_t mostVertices = 0;   // of any kind, the ground's or a structure's range
};

// The ground's building records and kinds followed by the structures' (none without a set):
// a structure's kind entry becomes (the ground's record count + its index, its value, 0, 0).
StructureBufferLists buildStructureBuffers(const TerrainGround& ground, const StructureSet* structures);

// One lane a material: 1 / its metres, 1 with the mask flag, its surface kind, and the
// weather layer (twice the material count) when there is a weather picture, else -1; one
// zero lane for no materials.
std::vector<float> buildMaterialLanes(const StructureLibrary& library);

// The layers of the materials' picture array: two a material, and the weather picture's.
uint32_t structureLayerCount(const StructureLibrary& library);

// The list's whole words as a structured buffer of 16-byte elements in `slot`, whose old
// resource goes to the fence; false with the staging's or the device's reason.
[[nodiscard]] bool uploadFloatBuffer(D3D12Gpu& gpu, D3D12Texture& slot, const std::vector<float>& floats,
                                     std::string& reason);

} // namespace qv
