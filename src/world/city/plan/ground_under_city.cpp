#include "world/city/plan/ground_under_city.h"

#include "world/city/plan/city_set.h"
#include "world/city/plan/plot_trees.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr size_t kVertexFloats = 12;
constexpr size_t kMark = 11; // the cover mark: 0 drawn, 2 under a tower or block, 3 in a footprint

// Each whole triangle of a title kind's building range, as the index of its first vertex.
template <typename Each>
void eachTriangle(const TerrainGround& ground, uint32_t kind, Each&& each)
{
    const std::array<uint32_t, 2> range = ground.buildingRanges[kind - 1];
    const uint64_t vertices = ground.buildingVertices.size() / kVertexFloats;
    for (uint64_t offset = 0; offset + 2 < range[1]; offset += 3) {
        const uint64_t first = uint64_t(range[0]) + offset;
        if (first + 3 > vertices)
            return;
        each(size_t(first));
    }
}

float* vertexAt(TerrainGround& ground, size_t vertex)
{
    return &ground.buildingVertices[vertex * kVertexFloats];
}

void markTriangle(TerrainGround& ground, size_t first, float mark)
{
    for (size_t k = 0; k < 3; ++k)
        vertexAt(ground, first + k)[kMark] = mark;
}

} // namespace

bool pointInPolygonOrNear(const float* points, uint32_t count, float px, float pz, float margin)
{
    bool inside = false;
    float nearest = 1e30f;
    for (uint32_t i = 0, j = count - 1; i < count; j = i++) {
        const float xi = points[2 * i], zi = points[2 * i + 1], xj = points[2 * j], zj = points[2 * j + 1];
        if ((pz < zi) != (pz < zj) && px < (xj - xi) * (pz - zi) / (zj - zi + 0.000000001f) + xi)
            inside = !inside;
        const float ex = xj - xi, ez = zj - zi;
        const float t = std::clamp(((px - xi) * ex + (pz - zi) * ez) / std::max(ex * ex + ez * ez, 0.000001f), 0.0f,
                                   1.0f);
        const float dx = px - (xi + t * ex), dz = pz - (zi + t * ez);
        nearest = std::min(nearest, dx * dx + dz * dz);
    }
    return inside || margin * margin >= nearest;
}

void CitySet::markCoveredGeometry(TerrainGround& ground) const
{
    for (const CityKind& kind : kinds) {
        const uint32_t k = kind.kindNumber;
        if (k == 0 || k > ground.buildingRanges.size())
            continue;
        eachTriangle(ground, k, [&](size_t first) {
            const float* v[3] = {vertexAt(ground, first), vertexAt(ground, first + 1), vertexAt(ground, first + 2)};
            if (v[0][kMark] > 0.5f || v[1][kMark] > 0.5f || v[2][kMark] > 0.5f)
                return;
            for (uint32_t b = 0; b < kind.buildingCount; ++b) {
                const size_t index = size_t(kind.firstBuilding) + b;
                if (index >= buildings.size())
                    break;
                const CityBuilding& s = buildings[index];
                const uint8_t arch = s.style < styles.size() ? styles[s.style].arch : 8;
                if (!(s.height > 0) || (arch != kArchTower && arch != kArchBlock))
                    continue;
                const bool covered = std::all_of(v, v + 3, [&](const float* p) {
                    const float dx = p[0] - s.x, dz = p[2] - s.z;
                    return std::fabs(s.axisX * dx + s.axisZ * dz) <= s.halfWidth + 12 &&
                           std::fabs(s.axisX * dz - s.axisZ * dx) <= s.halfDepth + 12 &&
                           s.height + 8 >= kind.base - p[1];
                });
                if (covered) {
                    markTriangle(ground, first, 2);
                    return;
                }
            }
            for (uint32_t m = 0; m < kind.meshCount; ++m) {
                const size_t index = size_t(kind.firstMesh) + m;
                if (index >= meshes.size())
                    break;
                const CityMesh& mesh = meshes[index];
                if (mesh.pointCount == 0 || 2 * (uint64_t(mesh.firstPoint) + mesh.pointCount) > meshPoints.size())
                    continue;
                const float* points = &meshPoints[2 * size_t(mesh.firstPoint)];
                const bool covered = std::all_of(v, v + 3, [&](const float* p) {
                    const float rise = kind.base - p[1];
                    return pointInPolygonOrNear(points, mesh.pointCount, p[0], p[2], 12) && rise >= -8 &&
                           rise <= mesh.height + 8;
                });
                if (covered) {
                    markTriangle(ground, first, 3);
                    return;
                }
            }
        });
    }
}

void flattenReplacedKinds(const TerrainSet& terrain, TerrainGround& ground, const CitySet& city, uint32_t& facesDropped,
                          uint32_t& nodesLevelled)
{
    facesDropped = 0;
    nodesLevelled = 0;
    if (city.replaced.empty())
        return;
    const float u = terrain.units > 0 ? terrain.units : city.units;
    // The base of a replaced title kind the city has a kind for, or no number.
    const auto replacedBase = [&](uint32_t k, float& base) {
        if (k >= city.replaced.size() || city.replaced[k] == 0 || k >= city.kindMap.size() || city.kindMap[k] < 0 ||
            size_t(city.kindMap[k]) >= city.kinds.size())
            return false;
        base = city.kinds[size_t(city.kindMap[k])].base;
        return true;
    };
    for (uint32_t k = 1; k <= ground.buildingRanges.size(); ++k) {
        float base = 0;
        if (!replacedBase(k, base) || ground.buildingRanges[k - 1][1] <= 2)
            continue;
        eachTriangle(ground, k, [&](size_t first) {
            const float mark = vertexAt(ground, first)[kMark];
            if (mark >= 1.5f && mark <= 2.5f)
                return;
            for (size_t i = 0; i < 3; ++i)
                if ((base - vertexAt(ground, first + i)[1]) * u > 3) {
                    markTriangle(ground, first, 2);
                    ++facesDropped;
                    return;
                }
        });
    }
    const uint32_t per = ground.heightsPerCell;
    if (ground.heights.size() < size_t(ground.heightsAcross) * ground.heightsDown ||
        terrain.map.size() < size_t(terrain.grid_width) * terrain.grid_height)
        return;
    for (uint32_t row = 0; row < terrain.grid_height; ++row)
        for (uint32_t column = 0; column < terrain.grid_width; ++column) {
            float base = 0;
            if (!replacedBase(terrain.mapKind(column, row), base))
                continue;
            for (uint32_t b = 0; b <= per; ++b)
                for (uint32_t a = 0; a <= per; ++a) {
                    const uint64_t x = uint64_t(column) * per + a, z = uint64_t(row) * per + b;
                    if (x >= ground.heightsAcross || z >= ground.heightsDown)
                        continue;
                    uint16_t& sample = ground.heights[size_t(z) * ground.heightsAcross + size_t(x)];
                    const float height = float(sample) * ground.heightStep + ground.heightBase;
                    if (!((height + base) * u > 1))
                        continue;
                    const float level = (-base - ground.heightBase) / ground.heightStep;
                    sample = uint16_t(std::clamp(std::isfinite(level) ? level : 0.0f, 0.0f, 65535.0f));
                    ++nodesLevelled;
                }
        }
}

void CitySet::plantCityTrees(TerrainGround& ground) const
{
    for (const CityKind& kind : kinds) {
        const uint32_t k = kind.kindNumber;
        if (kind.treeCount == 0 || k == 0 || k > ground.placementRanges.size() || ground.placementRanges[k - 1][1] != 0)
            continue;
        const auto first = uint32_t(ground.placements.size());
        for (uint32_t i = 0; i < kind.treeCount; ++i) {
            const size_t index = size_t(kind.firstTree) + i;
            if (index >= trees.size())
                break;
            ground.placements.push_back({trees[index].x, float(i), trees[index].z, 0});
        }
        const auto count = uint32_t(ground.placements.size() - first);
        if (count >= 2)
            shuffleTreeRange(ground.placements, first, count, k ^ 0x9E3779B9u);
        ground.placementRanges[k - 1] = {first, count};
        if (k - 1 < ground.placementKinds.size()) {
            ground.placementKinds[k - 1][0] = float(first);
            ground.placementKinds[k - 1][1] = float(count);
        }
        ground.mostPlacements = std::max(ground.mostPlacements, float(count));
        ++ground.kindsWithPlacements;
    }
    ground.placementCount = uint32_t(ground.placements.size());
}

} // namespace qv
