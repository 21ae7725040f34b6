#include "world/terrain/ground_samples.h"

#include "world/terrain/kind_triangles.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

bool sampleNodeHeight(const TerrainSet& set, const std::vector<TileKindTriangles>& triangles, uint32_t n,
                      uint32_t column, uint32_t row, float& height, bool* structure, float* base)
{
    const uint32_t cellColumn = std::min(set.grid_width - 1, column / n);
    const uint32_t cellRow = std::min(set.grid_height - 1, row / n);
    const float x = float(column - cellColumn * n) / float(n) * set.cell - set.cell / 2;
    const float z = float(row - cellRow * n) / float(n) * set.cell - set.cell / 2;
    bool found = false, structured = false;
    const uint32_t own = set.mapKind(cellColumn, cellRow);
    if (set.validKind(own)) {
        bool hit = false;
        found = triangles[own - 1].heightAt(x, z, height, hit);
        structured = hit || triangles[own - 1].structured;
    }
    struct Neighbour {
        int dc, dr;
        float dx, dz;
    };
    const Neighbour neighbours[4] = {{-1, 0, set.cell, 0},
                                     {1, 0, -set.cell, 0},
                                     {0, -1, 0, set.cell},
                                     {0, 1, 0, -set.cell}};
    for (const Neighbour& nb : neighbours) {
        if (found)
            break;
        const int64_t c = int64_t(cellColumn) + nb.dc, r = int64_t(cellRow) + nb.dr;
        if (c < 0 || r < 0 || c >= int64_t(set.grid_width) || r >= int64_t(set.grid_height))
            continue;
        const uint32_t kind = set.mapKind(uint32_t(c), uint32_t(r));
        if (!set.validKind(kind))
            continue;
        bool hit = false;
        found = triangles[kind - 1].heightAt(x + nb.dx, z + nb.dz, height, hit);
        structured = structured || hit;
    }
    if (structure)
        *structure = !found && structured;
    if (base) {
        const float sign = set.ydown ? -1.0f : 1.0f;
        *base = set.ydown ? 1e30f : -1e30f;
        if (!found && structured && set.validKind(own)) {
            bool any = false;
            float bestKey = 0;
            std::array<float, 3> w{};
            for (const StructureTriangle& t : triangles[own - 1].structure) {
                if (!triangleWeights(t.x, t.z, t.det, x, z, w))
                    continue;
                const float y = w[0] * t.y[0] + w[1] * t.y[1] + w[2] * t.y[2];
                if (!any || y * sign < bestKey) {
                    any = true;
                    bestKey = y * sign;
                    *base = y;
                }
            }
        }
    }
    return found;
}

bool TerrainSet::sampleTexel(const std::vector<TileKindTriangles>& triangles, uint32_t m, uint32_t column, uint32_t row,
                             uint32_t& colour, uint8_t& cover) const
{
    colour = 0xFF000000u;
    cover = kCoverBare;
    const uint32_t cellColumn = column / m, cellRow = row / m;
    const uint32_t kind = mapKind(cellColumn, cellRow);
    if (!validKind(kind))
        return false;
    const float x = (float(column % m) + 0.5f) / float(m) * cell - cell / 2;
    const float z = (float(row % m) + 0.5f) / float(m) * cell - cell / 2;
    std::array<float, 3> w{};
    const GroundTriangle* t = triangles[kind - 1].lowestAt(x, z, w);
    if (!t)
        return false;
    cover = t->cover;
    if (t->page < 0)
        return true;
    const float u = w[0] * t->u[0] + w[1] * t->u[1] + w[2] * t->u[2];
    const float v = w[0] * t->v[0] + w[1] * t->v[1] + w[2] * t->v[2];
    const uint16_t c = texelColour(t->page, paletteRowOf(t->paletteRow), uint32_t(int32_t(std::floor(u))),
                                   uint32_t(int32_t(std::floor(v))));
    if (c != 0)
        colour = uint32_t(c & 31) * 8 | uint32_t((c >> 5) & 31) * 8 << 8 | uint32_t((c >> 10) & 31) * 8 << 16 |
                 0xFF000000u;
    return true;
}

void TerrainSet::listBuildingCells(TerrainGround& ground) const
{
    ground.buildingCells.clear();
    for (uint32_t row = 0; row < grid_height; ++row)
        for (uint32_t column = 0; column < grid_width; ++column) {
            const uint32_t kind = mapKind(column, row);
            if (!validKind(kind) || kind > ground.buildingRanges.size() || ground.buildingRanges[kind - 1][1] == 0)
                continue;
            ground.buildingCells.push_back({(float(column) + float(origin_x) + 0.5f) * cell,
                                            (float(row) + float(origin_z) + 0.5f) * cell, kind, 0});
        }
}

} // namespace qv
