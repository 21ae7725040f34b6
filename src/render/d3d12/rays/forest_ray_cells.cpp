#include "render/d3d12/rays/forest_ray_cells.h"

#include "world/ground/forest_instances.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

struct Taken {
    int32_t row;
    int32_t column;
    float distance;
    uint32_t kind;
};

} // namespace

void forestCellTop(const TerrainSet& grid, const TerrainGround& forest, int32_t column, int32_t row, uint32_t record,
                   float& lowest, float& highest)
{
    lowest = highest = 0;
    if (record >= 1 && record <= grid.kinds.size()) {
        lowest = grid.kinds[record - 1].minY;
        highest = grid.kinds[record - 1].maxY;
    }
    const size_t cells = size_t(grid.grid_width) * grid.grid_height;
    if (cells == 0 || forest.cellLow.size() != cells || forest.cellHigh.size() != cells)
        return;
    const size_t at = size_t(grid.edgeCell(int64_t(row) - grid.origin_z, grid.grid_height)) * grid.grid_width +
                      size_t(grid.edgeCell(int64_t(column) - grid.origin_x, grid.grid_width));
    lowest = std::min(lowest, forest.cellLow[at]);
    highest = std::max(highest, forest.cellHigh[at]);
}

void pickForestRayCells(const ForestRayWorld& world, const std::array<float, 4>* spheres, uint32_t sphereCount,
                        const std::array<float, 3>& eye, float nearRadius, uint32_t limit, float shadowReach,
                        ForestRayPick& out)
{
    out.cells.clear();
    out.candidates = 0;
    out.near = 0;
    const TerrainSet* grid = world.grid;
    const TerrainGround* forest = world.forest;
    if (!grid || !forest || sphereCount == 0 || !spheres || !world.forestReady ||
        forest->placementRanges.size() < grid->kinds.size() || !(grid->cell > 0))
        return;
    const float size = grid->cell;
    const float allowance = world.canopyHeight * 1.4f + world.reliefAllowance * 1.1375f;
    const float treeBound = world.treeAllowance * 2.4f;
    const float growth = treeBound * 0.65f;
    const float halfDiagonal = size * 0.7072f;
    const float highestTop = world.forestTop + allowance + treeBound;

    const float height = -world.sun[1];
    const float across = std::sqrt(world.sun[0] * world.sun[0] + world.sun[2] * world.sun[2]);
    float fx = 0, fz = 0, slope = 1000000.0f;
    if (across > 1e-6f) {
        fx = world.sun[0] / across;
        fz = world.sun[2] / across;
        slope = height / across;
    }
    const size_t overrides = size_t(grid->grid_width) * grid->grid_height;
    const bool overridden = overrides != 0 && forest->placementCellRanges.size() == overrides;

    std::vector<Taken> taken;
    for (uint32_t s = 0; s < sphereCount; ++s) {
        const float cx = spheres[s][0] + eye[0];
        const float altitude = -(spheres[s][1] + eye[1]);
        const float cz = spheres[s][2] + eye[2];
        const float r = spheres[s][3];
        const bool sunTest = height > 0 && highestTop > altitude - r;
        const float reach = sunTest ? std::min(std::max((highestTop - (altitude - r)) / slope, 0.0f), shadowReach) : 0;
        const float grown = r + growth;
        const float sx = cx - grown * fx, sz = cz - grown * fz;
        const float tx = cx + reach * fx, tz = cz + reach * fz;
        const float nearMargin = nearRadius > 0 ? halfDiagonal + nearRadius : 0;
        const float sunMargin = sunTest ? grown + halfDiagonal : 0;
        const float margin = std::max(nearMargin, sunMargin);
        if (margin <= 0)
            continue;
        const auto cellOf = [size](float v) { return int32_t(std::floor(v / size)); };
        const int32_t column0 = cellOf(std::min(sx, tx) - margin), column1 = cellOf(std::max(sx, tx) + margin);
        const int32_t row0 = cellOf(std::min(sz, tz) - margin), row1 = cellOf(std::max(sz, tz) + margin);
        const float dx = tx - sx, dz = tz - sz;
        const float length2 = dx * dx + dz * dz;
        for (int32_t row = row0; row <= row1; ++row)
            for (int32_t column = column0; column <= column1; ++column) {
                const float px = (float(column) + 0.5f) * size, pz = (float(row) + 0.5f) * size;
                const float q = length2 > 0 ? std::clamp(((px - sx) * dx + (pz - sz) * dz) / length2, 0.0f, 1.0f)
                                            : 0.0f;
                const float ox = px - (sx + q * dx), oz = pz - (sz + q * dz);
                bool corridor = sunTest && ox * ox + oz * oz <= sunMargin * sunMargin;
                const float nx = px - cx, nz = pz - cz;
                bool near = nearRadius > 0 && nx * nx + nz * nz <= nearMargin * nearMargin;
                if (!corridor && !near)
                    continue;
                const uint32_t record = grid->kindAt(column, row);
                if (record == 0 || record > grid->kinds.size())
                    continue;
                float lowest = 0, highest = 0;
                forestCellTop(*grid, *forest, column, row, record, lowest, highest);
                const float tallest = highest + allowance + treeBound;
                near = near && r + nearRadius >= altitude - tallest;
                const float along = std::sqrt(length2) * q;
                corridor = corridor &&
                           tallest >= std::max(along - grown - halfDiagonal - growth, 0.0f) * slope + (altitude - r);
                if (!corridor && !near)
                    continue;
                uint32_t kind = record;
                const int64_t gx = int64_t(column) - grid->origin_x, gz = int64_t(row) - grid->origin_z;
                if (overridden && gx >= 0 && gz >= 0 && gx < grid->grid_width && gz < grid->grid_height) {
                    const uint32_t replaced = forest->placementCellRanges[size_t(gz) * grid->grid_width + size_t(gx)];
                    if (replaced != 0)
                        kind = replaced;
                }
                if (kind > forest->placementRanges.size() || forest->placementRanges[kind - 1][1] == 0)
                    continue;
                const bool seen = std::any_of(taken.begin(), taken.end(),
                                              [&](const Taken& t) { return t.row == row && t.column == column; });
                if (seen)
                    continue;
                taken.push_back({row, column, corridor ? along : std::sqrt(nx * nx + nz * nz), kind});
                if (near)
                    ++out.near;
            }
    }
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Taken& a, const Taken& b) { return a.distance < b.distance; });
    out.candidates = uint32_t(taken.size());
    const size_t kept = std::min<size_t>(taken.size(), limit);
    out.cells.reserve(kept * 4);
    for (size_t i = 0; i < kept; ++i) {
        const Taken& t = taken[i];
        out.cells.insert(out.cells.end(), {(float(t.column) + 0.5f) * size, (float(t.row) + 0.5f) * size, float(t.kind),
                                           forestCellShare(t.column, t.row)});
    }
}

} // namespace qv
