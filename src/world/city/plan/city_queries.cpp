#include "world/city/plan/city_queries.h"

#include "world/city/plan/city_set.h"
#include "world/terrain/ground_queries.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kNothing = 1e30f;

// A point's terrain cell and its local point from the cell's centre; false off the map.
struct CellPoint {
    uint32_t column = 0;
    uint32_t row = 0;
    float x = 0;
    float z = 0;
};

bool cellOf(const TerrainSet& terrain, float x, float z, CellPoint& at)
{
    const double fx = std::floor(double(x) / terrain.cell), fz = std::floor(double(z) / terrain.cell);
    const double column = fx - terrain.origin_x, row = fz - terrain.origin_z;
    if (!(column >= 0 && row >= 0 && column < terrain.grid_width && row < terrain.grid_height) ||
        terrain.map.size() < size_t(terrain.grid_width) * terrain.grid_height)
        return false;
    at.column = uint32_t(column);
    at.row = uint32_t(row);
    at.x = x - float((fx + 0.5) * terrain.cell);
    at.z = z - float((fz + 0.5) * terrain.cell);
    return true;
}

// The title kind of a point's cell with a mesh, or null.
const TerrainKind* titleKindAt(const TerrainSet& terrain, const CellPoint& at)
{
    const uint32_t k = terrain.mapKind(at.column, at.row);
    return terrain.validKind(k) ? &terrain.kinds[k - 1] : nullptr;
}

} // namespace

bool largeFlatQuad(const TerrainKind& kind, const TerrainQuad& quad, float cell)
{
    if (quad.raise != kRaiseRaised)
        return false;
    float x0 = kNothing, x1 = -kNothing, z0 = kNothing, z1 = -kNothing;
    for (uint8_t corner : quad.corners) {
        if (corner >= kind.vertices.size())
            return false;
        x0 = std::min(x0, float(kind.vertices[corner][0]));
        x1 = std::max(x1, float(kind.vertices[corner][0]));
        z0 = std::min(z0, float(kind.vertices[corner][2]));
        z1 = std::max(z1, float(kind.vertices[corner][2]));
    }
    return (x1 - x0) * (z1 - z0) >= 0.25f * cell * cell;
}

PointQuery deckHeight(const TerrainSet& terrain, const CitySet& city, float units)
{
    return [&terrain, &city, units](float x, float z) {
        CellPoint at;
        if (!cellOf(terrain, x, z, at))
            return kNothing;
        const uint32_t k = terrain.mapKind(at.column, at.row);
        if (k == 0 || k >= city.kindMap.size() || city.kindMap[k] < 0 || size_t(city.kindMap[k]) >= city.kinds.size())
            return kNothing;
        const CityKind& kind = city.kinds[size_t(city.kindMap[k])];
        float best = kNothing;
        for (uint32_t r = 0; r < kind.roadCount; ++r) {
            const size_t index = size_t(kind.firstRoad) + r;
            if (index >= city.roads.size())
                break;
            const CityRoad& road = city.roads[index];
            if (!road.deck)
                continue;
            const float dx = road.x1 - road.x0, dz = road.z1 - road.z0;
            const float t = std::clamp(
                ((at.x - road.x0) * dx + (at.z - road.z0) * dz) / std::max(dx * dx + dz * dz, 1e-6f), 0.0f, 1.0f);
            const float ex = at.x - (road.x0 + t * dx), ez = at.z - (road.z0 + t * dz);
            const float reach = road.width * 0.5f / units + 4;
            if (ex * ex + ez * ez <= reach * reach)
                best = std::min(best, road.y0 + (road.y1 - road.y0) * t);
        }
        return best;
    };
}

PointAction outsideDecks(const PointQuery& deck, const TerrainSet& terrain, const PointAction& action)
{
    return [deck, flat = largeFlatSurface(terrain), action](float x, float z) {
        if (deck(x, z) < 1e29f || flat(x, z) < 1e29f)
            return;
        action(x, z);
    };
}

PointQuery titleLowestNear(const TerrainSet& terrain, float units)
{
    return [&terrain, units](float x, float z) {
        CellPoint at;
        const TerrainKind* kind = cellOf(terrain, x, z, at) ? titleKindAt(terrain, at) : nullptr;
        if (kind == nullptr)
            return kNothing;
        const float reach = 90 / units;
        bool found = false;
        float lowest = 0;
        for (const auto& v : kind->vertices) {
            if (!(std::fabs(float(v[0]) - at.x) < reach && std::fabs(float(v[2]) - at.z) < reach))
                continue;
            // The physically lowest: the largest y where y points down.
            const float y = float(v[1]);
            if (!found || (terrain.ydown ? y > lowest : y < lowest))
                lowest = y;
            found = true;
        }
        return found ? lowest : kNothing;
    };
}

PointQuery titleTopNear(const TerrainSet& terrain, float units)
{
    return [&terrain, units](float x, float z) {
        CellPoint at;
        const TerrainKind* kind = cellOf(terrain, x, z, at) ? titleKindAt(terrain, at) : nullptr;
        float top = kNothing;
        if (kind == nullptr)
            return top;
        const float reach = 90 / units;
        for (const auto& v : kind->vertices)
            if (std::fabs(float(v[0]) - at.x) < reach && std::fabs(float(v[2]) - at.z) < reach)
                top = std::min(top, float(v[1]));
        return top;
    };
}

PointQuery largeFlatSurface(const TerrainSet& terrain)
{
    return [&terrain](float x, float z) {
        CellPoint at;
        const TerrainKind* kind = cellOf(terrain, x, z, at) ? titleKindAt(terrain, at) : nullptr;
        if (kind == nullptr || kind->quads.empty())
            return kNothing;
        const float cell = terrain.cell;
        return surfaceBelow(*kind, at.x, at.z,
                            [&](const TerrainQuad& quad) { return largeFlatQuad(*kind, quad, cell); });
    };
}

PointQuery surfaceInCells(const TerrainSet& terrain, std::vector<uint32_t> cells)
{
    std::sort(cells.begin(), cells.end());
    return [&terrain, cells = std::move(cells)](float x, float z) {
        CellPoint at;
        if (!cellOf(terrain, x, z, at))
            return kNothing;
        const uint32_t number = at.column + at.row * terrain.grid_width;
        const TerrainKind* kind = titleKindAt(terrain, at);
        if (!std::binary_search(cells.begin(), cells.end(), number) || kind == nullptr || kind->quads.empty())
            return kNothing;
        return surfaceBelow(*kind, at.x, at.z, [](const TerrainQuad&) { return true; });
    };
}

PointQuery pathHeight(const PointQuery& fallback, std::vector<float> path)
{
    return [fallback, path = std::move(path)](float x, float z) {
        float height = fallback(x, z);
        float nearest = 0;
        bool found = false;
        for (size_t k = 0; 3 * k + 5 < path.size(); ++k) {
            const float* a = &path[3 * k];
            const float* b = a + 3;
            const float dx = b[0] - a[0], dz = b[1] - a[1];
            const float t = std::clamp(((x - a[0]) * dx + (z - a[1]) * dz) / std::max(dx * dx + dz * dz, 1e-6f), 0.0f,
                                       1.0f);
            const float d = std::hypot(x - (a[0] + t * dx), z - (a[1] + t * dz));
            if (!found || d < nearest) {
                nearest = d;
                found = true;
                height = a[2] + t * (b[2] - a[2]);
            }
        }
        return height;
    };
}

} // namespace qv
