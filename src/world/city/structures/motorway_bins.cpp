#include "world/city/structures/motorway_bins.h"

#include "world/city/plan/city_plan.h"
#include "world/city/plan/road_section.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The cells from floor((lo - r) / cell) - origin to floor((hi + r) / cell) - origin, held to
// the grid.
void cellRange(float a, float b, float reach, float cell, int32_t origin, uint32_t size, uint32_t& first,
               uint32_t& last)
{
    const auto held = [&](float v) {
        const double c = std::floor(double(v) / cell) - origin;
        return uint32_t(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, double(size) - 1));
    };
    first = held(std::min(a, b) - reach);
    last = held(std::max(a, b) + reach);
}

template <typename Entry>
void binSegment(const TerrainSet& terrain, const Entry& entry, float reach, std::vector<std::vector<Entry>>& bins)
{
    uint32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    cellRange(entry.x0, entry.x1, reach, terrain.cell, terrain.origin_x, terrain.grid_width, c0, c1);
    cellRange(entry.z0, entry.z1, reach, terrain.cell, terrain.origin_z, terrain.grid_height, r0, r1);
    for (uint32_t row = r0; row <= r1; ++row)
        for (uint32_t column = c0; column <= c1; ++column)
            bins[size_t(row) * terrain.grid_width + column].push_back(entry);
}

} // namespace

void binMotorway(const TerrainSet& terrain, const std::vector<DesignLine>& lines, float metresPerUnit,
                 float motorwayHalfWidth, MotorwayBins& bins)
{
    const size_t cells = size_t(terrain.grid_width) * terrain.grid_height;
    bins.footprint.assign(cells, {});
    bins.axis.assign(cells, {});
    if (cells == 0)
        return;
    for (const DesignLine& line : lines) {
        const size_t n = line.points.size() / 3;
        if (n < 2)
            continue;
        const bool states = line.pointFlags.size() == n;
        const float halfWidth = sectionHalfWidthWithWall(line.section);
        const float footReach = (line.halfWidth + 30) / metresPerUnit;
        const float axisReach = (motorwayHalfWidth + 70) / metresPerUnit;
        for (size_t k = 0; k + 1 < n; ++k) {
            const float* a = &line.points[3 * k];
            const float* b = a + 3;
            const bool under = states && (line.pointFlags[k] >= kLevelCut || line.pointFlags[k + 1] >= kLevelCut);
            binSegment(terrain, FootprintEntry{a[0], a[1], b[0], b[1], a[2], b[2], halfWidth, under ? 1.0f : 0.0f},
                       footReach, bins.footprint);
            if (line.expressway == 0)
                binSegment(terrain, AxisEntry{a[0], a[1], b[0], b[1], a[2], b[2]}, axisReach, bins.axis);
        }
    }
}

} // namespace qv
