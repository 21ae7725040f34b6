// The folder's structures put on the device once a frame whenever the ground's upload or the
// structures' standing changed: the buildings' two buffers made again with the structures
// appended, then the materials' pictures with their mip chain and the materials' lanes. A
// refusal is kept in the ground renderer's structures reason; the ground is drawn all the
// same, its buildings without the structures or their materials.
#include "render/d3d12/ground/d3d12_structure_upload.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/structure_set.h"
#include "world/terrain/terrain_ground.h"

#include <algorithm>
#include <cstring>

namespace qv {

StructureBufferLists buildStructureBuffers(const TerrainGround& ground, const StructureSet* structures)
{
    StructureBufferLists lists;
    lists.vertices = ground.buildingVertices;
    const size_t groundRecords = ground.buildingVertices.size() / 12;
    for (const std::array<float, 4>& kind : ground.buildingKinds)
        lists.kinds.insert(lists.kinds.end(), kind.begin(), kind.end());
    lists.mostVertices = uint32_t(ground.mostBuildingVertices);
    if (!structures)
        return lists;
    static_assert(sizeof(StructureDrawVertex) == 12 * sizeof(float), "a structure's record is twelve words");
    const size_t start = lists.vertices.size();
    lists.vertices.resize(start + structures->vertices.size() * 12);
    std::memcpy(lists.vertices.data() + start, structures->vertices.data(),
                structures->vertices.size() * sizeof(StructureDrawVertex));
    for (const StructureKindEntry& entry : structures->kindEntries()) {
        lists.kinds.insert(lists.kinds.end(), {float(groundRecords + entry.index), float(entry.value), 0.0f, 0.0f});
        lists.mostVertices = std::max(lists.mostVertices, entry.value);
    }
    return lists;
}

std::vector<float> buildMaterialLanes(const StructureLibrary& library)
{
    if (library.materials.empty())
        return std::vector<float>(4, 0.0f);
    const float weather = library.weather ? float(2 * library.materials.size()) : -1.0f;
    std::vector<float> lanes;
    lanes.reserve(library.materials.size() * 4);
    for (const StructureMaterial& m : library.materials)
        lanes.insert(lanes.end(), {1.0f / m.metres, m.mask ? 1.0f : 0.0f, float(m.finish), weather});
    return lanes;
}

uint32_t structureLayerCount(const StructureLibrary& library)
{
    return uint32_t(2 * library.materials.size() + (library.weather ? 1 : 0));
}

bool uploadFloatBuffer(D3D12Gpu& gpu, D3D12Texture& slot, const std::vector<float>& floats, std::string& reason)
{
    D3D12Staged staged;
    if (!gpu.stageBytes(floats.data(), floats.size() * sizeof(float), staged) || !staged.text.empty()) {
        reason = staged.text.empty() ? "it could not be staged" : staged.text;
        return false;
    }
    D3D12Texture made;
    std::string why;
    if (!gpu.createGpuBuffer(made, staged.byteSize, 16, false, &why)) {
        reason = why;
        return false;
    }
    gpu.commitStagedBuffer(made, staged);
    slot = std::move(made);
    return true;
}

void D3D12Terrain::uploadStructures(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& state,
                                    D3D12MipChain& chain, const TerrainStage& stage)
{
    const uint64_t key = stage.standGeneration * 1099511628211ull + uploads_;
    if (key == buildings_.structuresKey)
        return;
    // Without the ground's own buildings the check repeats every frame.
    if (!stage.ground || !stage.ground->built || stage.ground->buildingVertices.size() < 12)
        return;
    buildings_.structuresKey = key;
    buildings_.structureKindsFrom = 0;
    const StructureSet& set = stage.structures;
    const StructureBufferLists lists = buildStructureBuffers(*stage.ground, set.loaded ? &set : nullptr);
    std::string why;
    if (!uploadFloatBuffer(gpu, slots_[size_t(GroundSlot::BuildingVertices)], lists.vertices, why) ||
        !uploadFloatBuffer(gpu, slots_[size_t(GroundSlot::BuildingKinds)], lists.kinds, why)) {
        buildings_.structuresReason = "the buildings' buffer with the structures was refused: " + why;
        return;
    }
    buildings_.count = uint32_t(lists.vertices.size() / 12);
    buildings_.vertexCount = lists.mostVertices;
    if (set.loaded && !set.ranges.empty())
        buildings_.structureKindsFrom = uint32_t(stage.ground->buildingKinds.size()) + 1;
    buildings_.structTextures.reset();
    buildings_.structMaterials.reset();
    buildings_.structuresReason.clear();

    const StructureLibrary& library = set.library;
    const uint32_t side = library.side;
    const uint32_t layers = structureLayerCount(library);
    const uint64_t layerBytes = uint64_t(side) * side * 4;
    if (!set.loaded || side == 0 || library.materials.empty() || library.texels.size() != layerBytes * layers)
        return;
    const uint32_t levels = D3D12MipChain::levelsFor(side);
    D3D12Staged staged;
    if (!gpu.stageTexelLevels(library.texels.data(), side * 4, side, side, 4, layers, layerBytes, levels, staged)) {
        buildings_.structuresReason = "the structures' materials could not be staged: " + staged.text;
        return;
    }
    D3D12TextureDesc desc;
    desc.width = desc.height = side;
    desc.slices = layers;
    desc.mipLevels = levels;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.shaderView = true;
    desc.renderTarget = true;
    if (!gpu.createCommittedTexture(desc, buildings_.structTextures, &why)) {
        buildings_.structuresReason = "the structures' materials were refused: " + why;
        buildings_.structTextures.reset();
        return;
    }
    gpu.commitStagedTexture(buildings_.structTextures, staged);
    if (!chain.make(gpu, pipelines, state, buildings_.structTextures)) {
        buildings_.structuresReason = "the structures' materials' chain was not made: " + chain.reason();
        buildings_.structTextures.reset();
        return;
    }
    if (!uploadFloatBuffer(gpu, buildings_.structMaterials, buildMaterialLanes(library), why)) {
        buildings_.structuresReason = "the structures' material lanes were refused: " + why;
        buildings_.structTextures.reset();
        buildings_.structMaterials.reset();
    }
}

} // namespace qv
