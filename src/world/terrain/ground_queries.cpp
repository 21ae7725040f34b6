#include "world/terrain/ground_queries.h"

#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

// Holds a grid position to 0 … highest; a position that is not a number is taken as 0.
float holdInside(float position, float highest)
{
    return position > 0 ? std::min(position, std::max(highest, 0.0f)) : 0.0f;
}

} // namespace

float groundHeightAt(const TerrainSet& set, const TerrainGround& ground, float x, float z)
{
    if (ground.heightsAcross == 0 || ground.heightsDown == 0 ||
        ground.heights.size() < size_t(ground.heightsAcross) * ground.heightsDown)
        return -ground.heightBase;
    const float perCell = float(ground.heightsPerCell);
    // 1.001 rather than 1 keeps the node after the last whole one inside the grid.
    const float gx = holdInside((x / set.cell - float(set.origin_x)) * perCell, float(ground.heightsAcross) - 1.001f);
    const float gz = holdInside((z / set.cell - float(set.origin_z)) * perCell, float(ground.heightsDown) - 1.001f);
    const uint32_t i = uint32_t(gx);
    const uint32_t j = uint32_t(gz);
    const uint32_t i1 = std::min(i + 1, ground.heightsAcross - 1);
    const uint32_t j1 = std::min(j + 1, ground.heightsDown - 1);
    const float fx = gx - float(i);
    const float fz = gz - float(j);
    auto at = [&](uint32_t column, uint32_t row) {
        return float(ground.heights[size_t(row) * ground.heightsAcross + column]) * ground.heightStep +
               ground.heightBase;
    };
    const float h = ((1 - fx) * at(i, j) + fx * at(i1, j)) * (1 - fz) + ((1 - fx) * at(i, j1) + fx * at(i1, j1)) * fz;
    return -h;
}

bool isWaterAt(const TerrainSet& set, const TerrainGround& ground, float x, float z)
{
    const float u = (x / set.cell - float(set.origin_x)) * float(ground.texelsPerCell);
    const float v = (z / set.cell - float(set.origin_z)) * float(ground.texelsPerCell);
    if (!(u >= 0 && v >= 0 && u < float(ground.texelsAcross) && v < float(ground.texelsDown)))
        return true;
    const size_t index = size_t(uint32_t(v)) * ground.texelsAcross + uint32_t(u);
    return index >= ground.cover.size() || ground.cover[index] == kCoverWater;
}

float surfaceBelow(const TerrainKind& kind, float x, float z, const std::function<bool(const TerrainQuad&)>& filter)
{
    float best = 1e30f;
    for (const TerrainQuad& quad : kind.quads) {
        if (!filter(quad))
            continue;
        for (const std::array<int, 3>& corners : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{2, 1, 3}}) {
            const std::array<int16_t, 3>* p[3] = {};
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                const uint8_t vertex = quad.corners[size_t(corners[size_t(i)])];
                if (vertex >= kind.vertices.size()) {
                    inside = false;
                    break;
                }
                p[i] = &kind.vertices[vertex];
            }
            if (!inside)
                continue;
            const float ax = (*p[0])[0], az = (*p[0])[2], bx = (*p[1])[0], bz = (*p[1])[2];
            const float cx = (*p[2])[0], cz = (*p[2])[2];
            const float den = (cx - bx) * (az - cz) + (ax - cx) * (bz - cz);
            if (std::fabs(den) < 0.000001f)
                continue;
            const float wA = ((cx - bx) * (z - cz) + (x - cx) * (bz - cz)) / den;
            const float wB = ((ax - cx) * (z - cz) + (x - cx) * (cz - az)) / den;
            // A point on an edge is inside both triangles that share it.
            if (wA < -0.0001f || wB < -0.0001f || 1 - wA - wB < -0.0001f)
                continue;
            const float y = wA * (*p[0])[1] + wB * (*p[1])[1] + (1 - wA - wB) * (*p[2])[1];
            best = std::min(best, y);
        }
    }
    return best;
}

} // namespace qv
