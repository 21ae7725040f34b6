#include "render/d3d12/rays/city_ray_mesh.h"

#include "world/city/plan/city_set.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <memory>

namespace qv {

LandUseInputs cityLandUse(const CitySet& city, const TerrainSet& grid, const TerrainGround& ground)
{
    LandUseInputs in;
    in.width = grid.grid_width;
    in.height = grid.grid_height;
    in.cellSize = grid.cell;
    in.originX = grid.origin_x;
    in.originZ = grid.origin_z;
    if (city.zones.size() == size_t(in.width) * in.height)
        in.density = city.zones;
    in.classes.reserve(city.kinds.size());
    for (const CityKind& kind : city.kinds)
        in.classes.push_back({kind.base, kind.firstBuilding, kind.buildingCount, 0});
    in.styles.reserve(city.buildings.size());
    for (const CityBuilding& b : city.buildings) {
        LandUseStyle style;
        style.offsetX = b.x;
        style.offsetZ = b.z;
        style.halfX = b.halfWidth;
        style.halfZ = b.halfDepth;
        style.cosine = b.axisX;
        style.sine = b.axisZ;
        style.floorBlend = b.rank;
        style.kind = float(b.style);
        style.unused[0] = b.colour[0];
        style.unused[1] = b.colour[1];
        style.unused[2] = b.colour[2];
        style.height = b.height;
        in.styles.push_back(style);
    }
    in.kinds.reserve(city.styles.size());
    for (const CityStyle& s : city.styles)
        in.kinds.push_back({s.storeyHeight, s.lo0, s.hi0, s.lo1, s.hi1});
    // A storey's metres over the metres a unit: the boxes' heights in world units.
    in.heightScale = city.units;
    in.samplesPerCell = std::max(ground.heightsPerCell, 1u);
    in.groundWidth = ground.heightsAcross;
    in.groundHeight = ground.heightsDown;
    in.ground = ground.heights;
    in.groundScale = ground.heightStep;
    in.groundBase = ground.heightBase;
    return in;
}

WorldRtCityInputs cityRayInputs(const CitySet& city, const TerrainSet& grid, const TerrainGround& ground)
{
    WorldRtCityInputs in;
    in.present = true;
    in.columns = grid.grid_width;
    in.rows = grid.grid_height;
    // A cell the city gave no kind of its own takes the kind of its title kind, as drawn.
    if (city.cellKind.size() == size_t(in.columns) * in.rows)
        in.cellBuilding = city.cellKind;
    if (grid.map.size() == size_t(in.columns) * in.rows && city.kindMap.size() > 1) {
        in.cellKinds = grid.map;
        in.kinds.assign(city.kindMap.begin() + 1, city.kindMap.end());
    }
    // The plan's houses beyond the cells' own kinds.
    in.extra.reserve(city.suburbHouses.size());
    for (const std::array<uint32_t, 3>& house : city.suburbHouses)
        in.extra.push_back({house[0], house[1], int32_t(house[2])});
    in.buildingHasTriangles.reserve(city.kinds.size());
    for (const CityKind& kind : city.kinds)
        in.buildingHasTriangles.push_back(kind.buildingCount > 0);
    auto landUse = std::make_shared<const LandUseInputs>(cityLandUse(city, grid, ground));
    in.addBuilding = [landUse](int32_t building, uint32_t column, uint32_t row, WorldRtMesh& mesh) {
        LandUseMesh boxes;
        landUseBoxes(*landUse, int32_t(column), int32_t(row), uint32_t(building), boxes);
        const uint32_t base = uint32_t(mesh.positions.size() / 3);
        mesh.positions.insert(mesh.positions.end(), boxes.positions.begin(), boxes.positions.end());
        for (uint32_t index : boxes.indices)
            mesh.indices.push_back(base + index);
    };
    return in;
}

} // namespace qv
