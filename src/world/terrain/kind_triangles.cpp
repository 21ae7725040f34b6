#include "world/terrain/kind_triangles.h"

#include "world/terrain/terrain_set.h"

#include <cmath>

namespace qv {

namespace {

constexpr std::array<std::array<int, 3>, 2> kQuadTriangles{{{0, 1, 2}, {2, 1, 3}}};

template <class Triangle>
void placeCorners(Triangle& t, const TerrainKind& kind, const TerrainQuad& quad, const std::array<int, 3>& corners)
{
    for (size_t i = 0; i < 3; ++i) {
        const auto& v = kind.vertices[quad.corners[size_t(corners[i])]];
        t.x[i] = float(v[0]);
        t.y[i] = float(v[1]);
        t.z[i] = float(v[2]);
    }
    t.det = (t.z[1] - t.z[2]) * (t.x[0] - t.x[2]) + (t.z[0] - t.z[2]) * (t.x[2] - t.x[1]);
}

} // namespace

bool triangleWeights(const std::array<float, 3>& x, const std::array<float, 3>& z, float det, float px, float pz,
                     std::array<float, 3>& weights)
{
    if (std::fabs(det) < 1e-6f)
        return false;
    weights[0] = ((x[2] - x[1]) * (pz - z[2]) + (z[1] - z[2]) * (px - x[2])) / det;
    weights[1] = ((z[2] - z[0]) * (px - x[2]) + (x[0] - x[2]) * (pz - z[2])) / det;
    weights[2] = 1 - weights[0] - weights[1];
    return weights[0] >= -1e-4f && weights[1] >= -1e-4f && weights[2] >= -1e-4f;
}

void TileKindTriangles::build(const TerrainSet& set, const TerrainKind& kind)
{
    ground.clear();
    structure.clear();
    structured = set.structure_ground && kind.marked;
    for (const TerrainQuad& quad : kind.quads) {
        if (quad.raise == kRaisePlain)
            for (const auto& corners : kQuadTriangles) {
                GroundTriangle& t = ground.emplace_back();
                placeCorners(t, kind, quad, corners);
                for (size_t i = 0; i < 3; ++i) {
                    t.u[i] = quad.uv[size_t(2 * corners[i])];
                    t.v[i] = quad.uv[size_t(2 * corners[i] + 1)];
                }
                t.page = set.pageIndex(quad.page, quad.pageY);
                t.paletteRow = quad.paletteRow;
                t.cover = quad.cover;
            }
        if (structured && (quad.raise != kRaisePlain || quad.cover == kCoverUrban))
            for (const auto& corners : kQuadTriangles)
                placeCorners(structure.emplace_back(), kind, quad, corners);
    }
}

bool TileKindTriangles::heightAt(float x, float z, float& height, bool& structureHit) const
{
    bool found = false, skipped = false;
    float best = 0;
    std::array<float, 3> w{};
    for (const GroundTriangle& t : ground) {
        if (!triangleWeights(t.x, t.z, t.det, x, z, w))
            continue;
        if (structured && t.cover == kCoverUrban) {
            skipped = true;
            continue;
        }
        const float y = w[0] * t.y[0] + w[1] * t.y[1] + w[2] * t.y[2];
        if (!found || y < best) {
            best = y;
            found = true;
        }
    }
    structureHit = !found && skipped;
    if (found)
        height = best;
    return found;
}

const GroundTriangle* TileKindTriangles::lowestAt(float x, float z, std::array<float, 3>& weights) const
{
    const GroundTriangle* best = nullptr;
    float bestY = 0;
    std::array<float, 3> w{};
    for (const GroundTriangle& t : ground) {
        if (!triangleWeights(t.x, t.z, t.det, x, z, w))
            continue;
        const float y = w[0] * t.y[0] + w[1] * t.y[1] + w[2] * t.y[2];
        if (!best || y < bestY) {
            best = &t;
            bestY = y;
            weights = w;
        }
    }
    return best;
}

} // namespace qv
