// The world's ray-tracing meshes' sources, copied on the render thread for the worker that
// meshes them on its own, and the worker's start when the ground or the drawn city changed.
#include "render/d3d12/rays/d3d12_world_rays.h"

#include "render/d3d12/rays/city_ray_mesh.h"
#include "render/d3d12/rays/d3d12_rt_world_parts.h"
#include "world/city/structures/struct_mesh.h"
#include "world/terrain/structure_set.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>

namespace qv {

void placedStructurePoints(const StructureSet& set, std::vector<float>& points)
{
    points.clear();
    for (const StructurePlacement& placed : set.placements) {
        if (!placed.standing || placed.model >= set.meshes.size() || set.meshes[placed.model].levels.empty())
            continue;
        const size_t entry = size_t(placed.firstRange) + (set.meshes[placed.model].levels.size() > 1 ? 1 : 0);
        if (entry >= set.ranges.size())
            continue;
        const StructureRange& range = set.ranges[entry];
        const size_t end = std::min(set.vertices.size(), size_t(range.first) + range.count);
        for (size_t v = range.first; v < end; ++v) {
            const StructureDrawVertex& p = set.vertices[v];
            // The title's y points down: a structure raised by its altitude moves up.
            points.insert(points.end(), {p.x + float(placed.x), p.y - placed.alt, p.z + float(placed.z)});
        }
    }
    points.resize(points.size() - points.size() % 9);
}

WorldRtInputs copyWorldMeshSources(const TerrainSet& grid, const TerrainGround& ground, bool uploadable,
                                   const StructureSet* structures, uint32_t groundStride, const CitySet* city,
                                   const StructMesh* cityMesh)
{
    WorldRtInputs in;
    WorldRtGroundInputs& g = in.ground;
    g.across = ground.heightsAcross;
    g.down = ground.heightsDown;
    g.perCell = std::max(ground.heightsPerCell, 1u);
    if (ground.heights.size() >= size_t(g.across) * g.down)
        g.heights = ground.heights;
    else
        g.across = g.down = 0;
    // The ground's heights are up-positive codes: the mesher turns them into the title's y.
    g.heightScale = ground.heightStep;
    g.heightOffset = ground.heightBase;
    g.originX = float(grid.origin_x);
    g.originZ = float(grid.origin_z);
    g.unitsPerCell = grid.cell;
    in.groundStride = std::clamp(groundStride, 1u, 64u);
    if (!uploadable)
        return in;

    WorldRtTileInputs& tiles = in.tiles;
    tiles.vertices = ground.buildingVertices;
    tiles.kinds.assign(ground.buildingRanges.begin(), ground.buildingRanges.end());
    tiles.buildings.reserve(ground.buildingCells.size());
    for (const TerrainGround::BuildingCell& cell : ground.buildingCells)
        tiles.buildings.push_back({cell.x, cell.z, cell.kind, cell.mask & 0xFFFFFFu});
    if (city)
        in.city = cityRayInputs(*city, grid, ground);
    std::vector<float>& points = in.city.structures.positions;
    if (structures)
        placedStructurePoints(*structures, points);
    if (city && cityMesh) {
        points.reserve(points.size() + cityMesh->vertices.size() / kStructVertexFloats * 3);
        for (size_t v = 0; v + kStructVertexFloats <= cityMesh->vertices.size(); v += kStructVertexFloats)
            points.insert(points.end(), cityMesh->vertices.begin() + ptrdiff_t(v),
                          cityMesh->vertices.begin() + ptrdiff_t(v + 3));
        points.resize(points.size() - points.size() % 9);
    }
    return in;
}

bool startWorldMeshWorkers(D3D12WorldRtParts& parts, D3D12Gpu& gpu, const WorldMeshStart& start)
{
    if (!start.grid || !start.ground)
        return false;
    WorldRtStartKey key;
    key.uploads = start.uploads;
    key.uploadable = start.uploadable;
    key.groundStride = start.groundStride;
    key.loadedGround = start.ground;
    key.city = start.city;
    key.softwareTree = start.softwareTree;
    return parts.restartIfChanged(key, gpu, [&start] {
        return copyWorldMeshSources(*start.grid, *start.ground, start.uploadable, start.structures, start.groundStride,
                                    start.city, start.cityMesh);
    });
}

} // namespace qv
