#include "world/terrain/land_use.h"
#include "world/terrain/land_use_layers.h"

#include <algorithm>

namespace qv {

namespace {

constexpr float kRadiansPerDegree = 0.0174532924f;
constexpr size_t kWayFloats = 12;
constexpr uint32_t kListedWays = 16;

void appendWay(const LandWay& way, float units, std::vector<float>& table)
{
    float f[kWayFloats] = {};
    const float half = 0.5f * way.width / units;
    f[0] = way.x0, f[1] = way.z0;
    f[4] = way.street ? -half : half;
    f[9] = way.plain ? 1.0f : 0.0f;
    if (way.kind == 2) {
        f[2] = way.radius / units;
        f[5] = 2;
        f[6] = way.angle0 * kRadiansPerDegree;
        f[7] = way.angle1 * kRadiansPerDegree;
        f[8] = way.leadoff ? 1.0f : 0.0f;
    } else {
        f[2] = way.x1, f[3] = way.z1;
        f[5] = float(way.kind);
        f[6] = way.shoulder / units;
        f[7] = way.pad / units;
        f[8] = way.kind == 0 ? way.hold / units : way.leadoff ? 1.0f : 0.0f;
    }
    table.insert(table.end(), f, f + kWayFloats);
}

} // namespace

void listPlanWays(const LandUse& use, const NodeGrid& grid, LandUseLayers& layers, float units)
{
    layers.ways.clear();
    layers.wayLists.clear();
    layers.waysNotListed = 0;
    if (use.ways.empty() || layers.planBrickCount == 0)
        return;
    for (const LandWay& way : use.ways)
        appendWay(way, units, layers.ways);
    layers.wayLists.assign(size_t(layers.planBrickCount) * 4, 0);
    for (uint32_t row = 0; row < layers.cellsDown; ++row)
        for (uint32_t column = 0; column < layers.cellsAcross; ++column) {
            const uint32_t mark = layers.cellMarks[size_t(row) * layers.cellsAcross + column];
            const uint32_t b = (mark & kMarkPlanBrick) >> kMarkPlanBrickShift;
            if (b == 0 || b > layers.planBrickCount)
                continue;
            const float x0 = float(grid.originX + int64_t(column)) * grid.cell, x1 = x0 + grid.cell;
            const float z0 = float(grid.originZ + int64_t(row)) * grid.cell, z1 = z0 + grid.cell;
            uint32_t* list = &layers.wayLists[size_t(b - 1) * 4];
            uint32_t listed = 0;
            for (size_t k = 0; k < use.ways.size(); ++k) {
                const LandWay& way = use.ways[k];
                const float w = way.kind == 0 ? 6000.0f : 0.5f * way.width + 3;
                const float reach = (w + 2) / units + (way.kind == 2 ? way.radius / units : 0.0f);
                const float ex = way.kind == 2 ? way.x0 : way.x1, ez = way.kind == 2 ? way.z0 : way.z1;
                if (std::min(way.x0, ex) - reach > x1 || std::max(way.x0, ex) + reach < x0 ||
                    std::min(way.z0, ez) - reach > z1 || std::max(way.z0, ez) + reach < z0)
                    continue;
                if (listed < kListedWays)
                    list[listed / 4] |= uint32_t(k + 1) << (8 * (listed % 4)), ++listed;
                else
                    ++layers.waysNotListed;
            }
        }
}

} // namespace qv
