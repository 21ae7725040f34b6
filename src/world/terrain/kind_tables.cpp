#include "world/terrain/ground_layer_steps.h"
#include "world/terrain/kind_triangles.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kFlagUrban = 1;
constexpr uint32_t kFlagWaterLevels = 2;
constexpr uint32_t kFlagWater = 4;
constexpr uint32_t kFlagOwnPavement = 8;
constexpr uint32_t kFlagStructureBox = 16;
constexpr uint32_t kWholeCellBox = 0xF0F0;

float rowBelowBase(const TerrainSet& set, uint32_t stored)
{
    return float(stored >= set.palette_row_base ? stored - set.palette_row_base : stored);
}

// The sixteenths of the cell that the kind's walls, raised and urban quads span, as
// x0 | x1 << 4 | z0 << 8 | z1 << 12.
uint32_t structureBox(const TerrainSet& set, const TerrainKind& kind)
{
    float lowX = 1e30f, highX = -1e30f, lowZ = 1e30f, highZ = -1e30f;
    bool any = false;
    for (const TerrainQuad& quad : kind.quads) {
        if (quad.raise == kRaisePlain && quad.cover != kCoverUrban)
            continue;
        any = true;
        for (uint8_t corner : quad.corners) {
            const auto& v = kind.vertices[corner];
            lowX = std::min(lowX, float(v[0]));
            highX = std::max(highX, float(v[0]));
            lowZ = std::min(lowZ, float(v[2]));
            highZ = std::max(highZ, float(v[2]));
        }
    }
    if (!any)
        return kWholeCellBox;
    const auto sixteenth = [&](float v, bool up) {
        const float s = (v / set.cell + 0.5f) * 16;
        return uint32_t(std::clamp(up ? std::ceil(s) - 1 : std::floor(s), 0.0f, 15.0f));
    };
    return sixteenth(lowX, false) | sixteenth(highX, true) << 4 | sixteenth(lowZ, false) << 8 |
           sixteenth(highZ, true) << 12;
}

void putColourBits(float& slot, uint32_t bits)
{
    std::memcpy(&slot, &bits, 4);
}

} // namespace

void buildKindTables(const TerrainSet& set, const std::vector<TileKindTriangles>& triangles, TerrainGround& ground)
{
    const float sign = set.ydown ? -1.0f : 1.0f;
    ground.kindTriangles.clear();
    ground.kindSummary.clear();
    for (size_t k = 0; k < triangles.size(); ++k) {
        const TileKindTriangles& kind = triangles[k];
        const float first = float(ground.kindTriangles.size() / 20);
        float level = ground.seaLevel;
        uint32_t flags = 0;
        bool water = false;
        float lowestUrban = 1e30f;
        for (const GroundTriangle& t : kind.ground) {
            if (t.cover == kCoverUrban) {
                flags |= kFlagUrban;
                for (float y : t.y)
                    lowestUrban = std::min(lowestUrban, y * sign);
            }
        }
        for (const GroundTriangle& t : kind.ground) {
            if (t.cover != kCoverWater)
                continue;
            if (!water)
                level = t.y[0] * sign;
            water = true;
            for (float y : t.y)
                if (std::fabs(y * sign - level) > 0.01f)
                    flags |= kFlagWaterLevels;
        }
        if (water)
            flags += kFlagWater;
        else if (flags == kFlagUrban && lowestUrban < 1e29f) {
            level = lowestUrban - 2;
            flags += kFlagOwnPavement;
        }
        if (kind.structured && flags % 2 == 1)
            flags += structureBox(set, set.kinds[k]) * 32 + kFlagStructureBox;
        ground.kindSummary.push_back({first, float(kind.ground.size()), level, float(flags)});
        for (const GroundTriangle& t : kind.ground) {
            const float record[20] = {t.x[0],
                                      t.z[0],
                                      t.x[1],
                                      t.z[1],
                                      t.x[2],
                                      t.z[2],
                                      t.y[0],
                                      t.y[1],
                                      t.y[2],
                                      float(std::max(t.page, 0)),
                                      rowBelowBase(set, t.paletteRow),
                                      float(t.cover),
                                      t.u[0],
                                      t.v[0],
                                      t.u[1],
                                      t.v[1],
                                      t.u[2],
                                      t.v[2],
                                      0,
                                      0};
            ground.kindTriangles.insert(ground.kindTriangles.end(), record, record + 20);
        }
    }
}

void buildBuildingMeshes(const TerrainSet& set, TerrainGround& ground)
{
    static constexpr int kCorners[2][3] = {{0, 1, 2}, {2, 1, 3}};
    ground.buildingVertices.clear();
    ground.buildingRanges.clear();
    ground.buildingKinds.clear();
    ground.mostBuildingVertices = 0;
    for (const TerrainKind& kind : set.kinds) {
        const uint32_t first = uint32_t(ground.buildingVertices.size() / 12);
        for (const TerrainQuad& quad : kind.quads) {
            if (quad.raise == kRaisePlain && quad.cover != kCoverUrban)
                continue;
            const float page = float(std::max(set.pageIndex(quad.page, quad.pageY), 0));
            const auto point = [&](int corner) {
                const auto& v = kind.vertices[quad.corners[size_t(corner)]];
                return std::array<float, 3>{float(v[0]), float(v[1]), float(v[2])};
            };
            const auto p0 = point(0), p1 = point(1), p2 = point(2);
            const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
            const float bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
            std::array<float, 3> normal{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
            const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            if (length > 1e-6f)
                for (float& c : normal)
                    c /= length;
            const bool ownColours = quad.colourMode == '<' || quad.colourMode == '>';
            for (const auto& triangle : kCorners)
                for (int corner : triangle) {
                    const auto p = point(corner);
                    const size_t from = size_t(ownColours ? corner : 0) * 3;
                    float colour = 0;
                    putColourBits(colour, 0xFF000000u | uint32_t(quad.colours[from + 2]) << 16 |
                                              uint32_t(quad.colours[from + 1]) << 8 | quad.colours[from]);
                    const float vertex[12] = {p[0],
                                              p[1],
                                              p[2],
                                              float(quad.uv[size_t(2 * corner)]),
                                              float(quad.uv[size_t(2 * corner + 1)]),
                                              page,
                                              rowBelowBase(set, quad.paletteRow),
                                              colour,
                                              normal[0],
                                              normal[1],
                                              normal[2],
                                              quad.raise == kRaisePlain ? 1.0f : 0.0f};
                    ground.buildingVertices.insert(ground.buildingVertices.end(), vertex, vertex + 12);
                }
        }
        const uint32_t count = uint32_t(ground.buildingVertices.size() / 12) - first;
        ground.buildingRanges.push_back({first, count});
        ground.buildingKinds.push_back({float(first), float(count), 0, 0});
        ground.mostBuildingVertices = std::max(ground.mostBuildingVertices, float(count));
    }
}

} // namespace qv
