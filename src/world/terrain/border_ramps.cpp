#include "world/terrain/border_ramps.h"

#include "world/grid/distance_field.h"
#include "world/grid/grid_ops.h"
#include "world/terrain/feature_distance.h"
#include "world/terrain/forest_border.h"
#include "world/terrain/ground_step.h"
#include "world/terrain/land_use.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The noise salts of the four class sources, in their order.
constexpr uint32_t kSourceSalt[4] = {17, 39, 61, 89};

} // namespace

float borderRamp(float metres, float off, float outer)
{
    if (off < outer) {
        const float t = std::clamp((metres - off) / (outer - off), 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    }
    return outer <= metres ? 1.0f : 0.0f;
}

float BorderField::noiseX(uint32_t column) const
{
    const float s = std::max(1.0f, border.params.wanderScale);
    return border.cell * (float(border.originX) + (float(column) + 0.5f) / float(border.nodesPerCell)) * border.units /
           s;
}

float BorderField::noiseZ(uint32_t row) const
{
    const float s = std::max(1.0f, border.params.wanderScale);
    return border.cell * (float(border.originZ) + (float(row) + 0.5f) / float(border.nodesPerCell)) * border.units / s;
}

bool rampFromClasses(BorderField& field, const std::vector<uint8_t> (&classes)[4], const bool (&authored)[4],
                     const std::atomic<bool>* cancel, std::vector<uint16_t>& townDistance)
{
    const ForestBorder& b = field.border;
    const TerrainBorderParams& p = b.params;
    const float standOff[4] = {p.coast, p.river, p.town, p.road};
    const float perNode = b.nodeMetres > 0 ? 1 / b.nodeMetres : 0;
    const int smoothRadius = int(std::lround(b.smoothing * perNode));
    const float band = std::max(0.0f, p.band);
    std::vector<float> d;
    for (int source = 0; source < 4; ++source) {
        if (cancelRequested(cancel))
            return false;
        if (std::find(classes[source].begin(), classes[source].end(), 1) == classes[source].end())
            continue;
        distanceField(classes[source], b.nodesAcross, b.nodesDown, d);
        if (!authored[source])
            boxBlur(d, b.nodesAcross, b.nodesDown, smoothRadius);
        const bool town = source == 2;
        if (town) {
            townDistance.resize(d.size());
            for (size_t i = 0; i < d.size(); ++i)
                townDistance[i] = uint16_t(std::clamp(std::floor(0.5 + double(b.nodeMetres) * d[i]), 0.0, 65535.0));
        }
        const float standOffMetres = std::max(0.0f, standOff[source]);
        const uint32_t seed = kSourceSalt[source] ^ p.seed;
        for (uint32_t z = 0; z < b.nodesDown; ++z)
            for (uint32_t x = 0; x < b.nodesAcross; ++x) {
                const size_t i = size_t(z) * b.nodesAcross + x;
                const float n = warpedNoise(field.noiseX(x), field.noiseZ(z), seed);
                const float off = std::max(0.5f * standOffMetres, standOffMetres * (1 + p.wander * n));
                const float c = borderRamp(b.nodeMetres * d[i], off, band + off);
                field.cover[i] = std::min(field.cover[i], c);
                if (town)
                    field.clearance[i] = std::min(field.clearance[i], c);
            }
    }
    return true;
}

void rampFromMapEdge(BorderField& field)
{
    const ForestBorder& b = field.border;
    const TerrainBorderParams& p = b.params;
    if (!(p.mapEdge > 0))
        return;
    const float band = std::max(0.0f, p.band);
    for (uint32_t z = 0; z < b.nodesDown; ++z)
        for (uint32_t x = 0; x < b.nodesAcross; ++x) {
            const uint32_t steps = std::min({x, b.nodesAcross - 1 - x, z, b.nodesDown - 1 - z});
            const float n = warpedNoise(field.noiseX(x), field.noiseZ(z), p.seed ^ 0x6Bu);
            const float off = std::max(0.5f * p.mapEdge, p.mapEdge * (1 + p.wander * n));
            const size_t i = size_t(z) * b.nodesAcross + x;
            field.cover[i] = std::min(field.cover[i], borderRamp(b.nodeMetres * float(steps), off, band + off));
        }
}

uint32_t rampFromSites(BorderField& field, const std::vector<LandSite>& sites)
{
    const ForestBorder& b = field.border;
    const TerrainBorderParams& p = b.params;
    const float band = std::max(0.0f, p.band);
    const float npc = float(b.nodesPerCell);
    std::vector<uint8_t> opened(field.cover.size());
    for (const LandSite& site : sites) {
        if (site.points.size() < 2)
            continue;
        const PointBox box = boxOf(site.points);
        const float pad = (band + 1.5f * site.margin) / b.units;
        const auto range = [&](float low, float high, int32_t origin, uint32_t count, int64_t& first, int64_t& last) {
            first = int64_t(std::clamp(std::floor(double(npc) * ((low - pad) / b.cell - origin)), 0.0, double(count)));
            last = int64_t(
                std::clamp(std::ceil(double(npc) * ((high + pad) / b.cell - origin)), -1.0, double(count) - 1));
        };
        int64_t x0, x1, z0, z1;
        range(box.minX, box.maxX, b.originX, b.nodesAcross, x0, x1);
        range(box.minZ, box.maxZ, b.originZ, b.nodesDown, z0, z1);
        const float s = std::max(60.0f, 1.2f * site.margin);
        for (int64_t z = z0; z <= z1; ++z)
            for (int64_t x = x0; x <= x1; ++x) {
                const float qx = b.cell * (float(b.originX) + (float(x) + 0.5f) / npc);
                const float qz = b.cell * (float(b.originZ) + (float(z) + 0.5f) / npc);
                const float dist = b.units * site.distanceTo(qx, qz);
                const float n = warpedNoise(qx * b.units / s, qz * b.units / s, p.seed ^ 0x7Fu);
                const float off = (1 + 0.35f * n) * site.margin;
                const float c = borderRamp(dist, off, band + off);
                if (c >= 1)
                    continue;
                const size_t i = size_t(z) * b.nodesAcross + size_t(x);
                field.cover[i] = std::min(field.cover[i], c);
                field.clearance[i] = std::min(field.clearance[i], c);
                opened[i] = 1;
            }
    }
    return uint32_t(std::count(opened.begin(), opened.end(), 1));
}

} // namespace qv
