#pragma once
// The world's side of the frame's rays: what the ray-tracing worker meshes is copied from
// the stage before its thread starts (the built ground, its tiles' buildings and the placed
// structures), and the worker is started again whenever the ground it was started for
// changes.

#include "render/d3d12/rays/d3d12_rt_world_worker.h"

#include <cstdint>
#include <vector>

namespace qv {

class D3D12Gpu;
class D3D12WorldRtParts;
struct CitySet;
struct StructMesh;
struct StructureSet;
struct TerrainGround;
struct TerrainSet;

// Each standing structure's ray mesh moved to its place, three floats a point and three
// points a triangle: the coarser of its levels when it has more than one.
void placedStructurePoints(const StructureSet& set, std::vector<float>& points);

// The worker's copy of the world: the ground's nodes and heights on the cell grid, and when
// the ground may be uploaded its tiles' buildings, the city's buildings and its structures'
// mesh (a city given), and the placed structures' mesh.
WorldRtInputs copyWorldMeshSources(const TerrainSet& grid, const TerrainGround& ground, bool uploadable,
                                   const StructureSet* structures, uint32_t groundStride, const CitySet* city = nullptr,
                                   const StructMesh* cityMesh = nullptr);

// What the worker is started for; a change of any of it starts a new one.
struct WorldMeshStart {
    uint64_t uploads = 0; // the ground renderer's upload count
    bool uploadable = false;
    uint32_t groundStride = 4; // debug.rt_ground_stride, 1 to 64
    const TerrainSet* grid = nullptr;
    const TerrainGround* ground = nullptr;
    const StructureSet* structures = nullptr;
    const CitySet* city = nullptr;        // the stage's city while it is drawn
    const StructMesh* cityMesh = nullptr; // and its structures' mesh (motorway, bridges, stadiums)
    bool softwareTree = false;            // the rays are walked in software: the worker makes their tree
};

// Starts the worker over a copy of the world when the start differs from the last one;
// true when one started.
bool startWorldMeshWorkers(D3D12WorldRtParts& parts, D3D12Gpu& gpu, const WorldMeshStart& start);

} // namespace qv
