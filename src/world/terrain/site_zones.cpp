#include "world/terrain/feature_distance.h"
#include "world/terrain/ground_step.h"
#include "world/terrain/land_use.h"
#include "world/terrain/land_use_layers.h"

#include <algorithm>
#include <cmath>

namespace qv {

void buildSiteZones(const LandUse& use, const NodeGrid& grid, LandUseLayers& layers, float units)
{
    layers.zoneIndex.clear();
    layers.zoneBricks.clear();
    layers.siteCount = layers.zoneBrickCount = 0;
    if (use.sites.empty() || grid.nodesPerCell == 0)
        return;
    layers.zoneAcross = grid.nodesAcross / grid.nodesPerCell;
    layers.zoneDown = grid.nodesDown / grid.nodesPerCell;
    layers.zoneIndex.assign(size_t(layers.zoneAcross) * layers.zoneDown, 0);
    layers.siteCount = uint32_t(use.sites.size());
    std::vector<SiteShape> zones;
    for (const LandSite& site : use.sites) {
        if (site.points.size() < 2)
            continue;
        const bool polygon = site.points.size() >= 6;
        const float core = polygon ? 0.0f : site.core / units;
        if (!polygon && !(core > 0))
            continue;
        zones.push_back({site.points, core, boxOf(site.points).widened(128 + core)});
    }
    constexpr uint32_t side = kZoneBrickSide;
    std::vector<uint8_t> brick(side * side);
    for (uint32_t row = 0; row < layers.zoneDown; ++row)
        for (uint32_t column = 0; column < layers.zoneAcross; ++column) {
            const float x0 = grid.cell * float(grid.originX + int64_t(column));
            const float z0 = grid.cell * float(grid.originZ + int64_t(row));
            const bool reached = std::any_of(zones.begin(), zones.end(),
                                             [&](const SiteShape& zone) { return zone.box.meets(x0, z0, grid.cell); });
            if (!reached)
                continue;
            bool allInside = true, allOutside = true;
            for (uint32_t i = 0; i < side; ++i)
                for (uint32_t j = 0; j < side; ++j) {
                    const float x = x0 + (float(j) - 0.5f) * grid.cell / 64;
                    const float z = z0 + (float(i) - 0.5f) * grid.cell / 64;
                    const float n = siteDistance(zones, x, z);
                    allInside = allInside && n >= 128;
                    allOutside = allOutside && n <= -128;
                    brick[i * side + j] = byteOf((0.5 + double(n) / 256) * 255);
                }
            uint16_t& index = layers.zoneIndex[size_t(row) * layers.zoneAcross + column];
            if (allInside)
                index = kZoneInside;
            else if (!allOutside && layers.zoneBrickCount + 1 < kZoneInside) {
                index = uint16_t(++layers.zoneBrickCount);
                layers.zoneBricks.insert(layers.zoneBricks.end(), brick.begin(), brick.end());
            }
        }
    // A store of one brick gets a second, empty one.
    if (layers.zoneBrickCount == 1)
        layers.zoneBricks.resize(layers.zoneBricks.size() + brick.size(), 0);
}

} // namespace qv
