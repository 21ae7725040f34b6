#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

// How far the title's faces may rise above the kind's base before the corridor gives way:
// on a cell under the title's own motorway deck its deck is meant to stand there.
constexpr float kFaceRise = 1.5f;
constexpr float kFaceRiseUnderDeck = 25;

// floor(value) as a terrain index; false when it does not fit one (NaN, huge values).
bool floorIndex(float value, int64_t& index)
{
    const float f = std::floor(value);
    if (!(f >= -2147483648.0f && f < 2147483648.0f))
        return false;
    index = int64_t(f);
    return true;
}

bool kindCarriesMotorwayDeck(const CitySet& city, const CityKind& kind)
{
    const size_t first = std::min<size_t>(kind.firstRoad, city.roads.size());
    const size_t last = std::min<size_t>(first + kind.roadCount, city.roads.size());
    for (size_t i = first; i < last; ++i) {
        const CityRoad& road = city.roads[i];
        if (road.deck == 0)
            continue;
        if (isMotorwayWidth(city, road.width))
            return true;
    }
    return false;
}

} // namespace

int32_t CityDesigner::cityKindAt(int32_t column, int32_t row) const
{
    if (terrain == nullptr || city == nullptr || column < 0 || row < 0 || uint32_t(column) >= terrain->grid_width ||
        uint32_t(row) >= terrain->grid_height ||
        terrain->map.size() < size_t(terrain->grid_width) * terrain->grid_height)
        return -1;
    const uint32_t number = terrain->mapKind(uint32_t(column), uint32_t(row));
    if (number == 0 || number >= city->kindMap.size())
        return -1;
    return city->kindMap[number];
}

bool CorridorCheck::blocked(float x, float z) const
{
    const CityDesigner& d = designer;
    if (d.terrain == nullptr || d.city == nullptr || d.params == nullptr)
        return false;
    const TerrainSet& terrain = *d.terrain;
    const float u = x / d.units, w = z / d.units;
    int64_t cellU = 0, cellW = 0;
    if (!floorIndex(u / terrain.cell, cellU) || !floorIndex(w / terrain.cell, cellW))
        return false;
    const int64_t column = cellU - terrain.origin_x, row = cellW - terrain.origin_z;
    if (column < 0 || row < 0 || column >= int64_t(terrain.grid_width) || row >= int64_t(terrain.grid_height))
        return false;
    // A city kind is found only on a map that holds the cell.
    const int32_t cityKind = d.cityKindAt(int32_t(column), int32_t(row));
    if (cityKind < 0 || size_t(cityKind) >= d.city->kinds.size())
        return false;
    const uint32_t number = terrain.mapKind(uint32_t(column), uint32_t(row));
    if (number == 0 || number > terrain.kinds.size())
        return false;
    const CityKind& kind = d.city->kinds[size_t(cityKind)];
    const float threshold = kindCarriesMotorwayDeck(*d.city, kind) ? kFaceRiseUnderDeck : kFaceRise;

    const float margin = d.params->towerMargin;
    for (const TitleTower& t : towers) {
        const float ex = x - t.x, ez = z - t.z;
        if (margin + t.halfAlong >= std::fabs(ex * t.dirX + ez * t.dirZ) &&
            margin + t.halfAcross >= std::fabs(ez * t.dirX - ex * t.dirZ))
            return true;
    }

    // The point in the tile's frame; the title's y grows downward, so a face rises above
    // the base by base - y.
    const float lx = u - (float(cellU) + 0.5f) * terrain.cell;
    const float lz = w - (float(cellW) + 0.5f) * terrain.cell;
    const TerrainKind& tile = terrain.kinds[number - 1];
    for (const TerrainQuad& quad : tile.quads) {
        float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX, minY = minX;
        bool whole = true;
        for (uint8_t corner : quad.corners) {
            if (corner >= tile.vertices.size()) {
                whole = false;
                break;
            }
            const auto& v = tile.vertices[corner];
            minX = std::min(minX, float(v[0]));
            maxX = std::max(maxX, float(v[0]));
            minY = std::min(minY, float(v[1]));
            minZ = std::min(minZ, float(v[2]));
            maxZ = std::max(maxZ, float(v[2]));
        }
        if (whole && lx >= minX && lx <= maxX && lz >= minZ && lz <= maxZ && (kind.base - minY) * d.units > threshold)
            return true;
    }
    return false;
}

} // namespace qv
