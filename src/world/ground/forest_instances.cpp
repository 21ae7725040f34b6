// The frame's tree instances: blocks of cells near the camera first, each treed cell in range
// and in view one instance, then ordered by distance and grouped by distance level.
#include "world/ground/forest_instances.h"

#include "world/ground/forest_threads.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

constexpr int64_t kBlockCells = 8;
// Kinds with fewer placements than this are counted apart in the reports.
constexpr uint32_t kSparsePlacements = 400;
// Blocks along a side of the forest range at most.
constexpr float kMostBlocksAcross = 1024;

int64_t onMap(int64_t index, int64_t size, int64_t repeat)
{
    if (repeat >= 1) {
        if (index < 0)
            return index & (repeat - 1);
        if (index >= size)
            return size - repeat + (index & (repeat - 1));
        return index;
    }
    return std::clamp<int64_t>(index, 0, size - 1);
}

} // namespace

float forestCellShare(int64_t column, int64_t row)
{
    uint32_t v = (uint32_t(row) * 19349663u) ^ (uint32_t(column) * 73856093u);
    v ^= v >> 13;
    v *= 1540483477u;
    v ^= v >> 15;
    return float(v & 0xFFFF) / 65536.0f;
}

void ForestFrame::clear()
{
    ForestFrame fresh;
    const auto keepRoom = [](auto& from, auto& to) {
        to = std::move(from);
        to.clear();
    };
    keepRoom(instances, fresh.instances);
    keepRoom(threads, fresh.threads);
    keepRoom(threadStart, fresh.threadStart);
    keepRoom(blocks, fresh.blocks);
    *this = std::move(fresh);
}

uint32_t forestLevel(float distance, float levelDistance)
{
    const float t = std::max(levelDistance, 1.0f);
    uint32_t level = 0;
    while (level < kForestLevels - 1 && !(distance < t * std::exp2(float(level) / 2)))
        ++level;
    return level;
}

void TerrainStage::collectForest(float levelDistance)
{
    ForestFrame& f = forest;
    f.clear();
    constants.tFoliage3[3] = 0;
    // A ground folder's tiny cells must not make a frame walk millions of blocks.
    const float a = std::min(constants.tFoliage[1], kMostBlocksAcross / 2 * kBlockCells * (set ? set->cell : 0.0f));
    if (!(a > 0) || !set || !ground || ground->placementCount == 0 ||
        ground->placementRanges.size() < set->kinds.size() || !(set->cell > 0) || set->grid_width == 0 ||
        set->grid_height == 0)
        return;
    const float b = constants.tFoliage[0] * 1.4f + constants.tDetail[0] * 1.1375f; // canopy and detail
    const float treeY = constants.tFoliage[3] * 2.4f;                              // a tree's height and more
    const float crown = treeY * 0.65f;
    const float cell = set->cell;
    const float half = cell / 2;
    const float cx = camera.position[0], cz = camera.position[2];
    const float side = cell * kBlockCells;

    const auto firstRow = int64_t(std::floor((cz - a) / side)), lastRow = int64_t(std::floor((cz + a) / side));
    const auto firstColumn = int64_t(std::floor((cx - a) / side));
    const auto lastColumn = int64_t(std::floor((cx + a) / side));
    for (int64_t j = firstRow; j <= lastRow; ++j)
        for (int64_t i = firstColumn; i <= lastColumn; ++i) {
            ++f.blocksVisited;
            const float x0 = float(i) * side, z0 = float(j) * side;
            const float dx = std::max({x0 - cx, cx - (x0 + side), 0.0f});
            const float dz = std::max({z0 - cz, cz - (z0 + side), 0.0f});
            const float squared = dx * dx + dz * dz;
            bool within = false;
            if (squared > a * a ||
                boxOutsideView(x0 - crown, x0 + side + crown, -(b + ground->altitudeMax + treeY),
                               -(ground->altitudeMin - b), z0 - crown, z0 + side + crown, nullptr, nullptr, &within)) {
                ++f.blocksCulled;
                continue;
            }
            f.blocks.push_back({squared, i, j, within});
        }
    std::sort(f.blocks.begin(), f.blocks.end(),
              [](const ForestFrame::Block& p, const ForestFrame::Block& q) { return p.squared < q.squared; });

    const int64_t width = set->grid_width, height = set->grid_height;
    const int64_t repeat = set->repeatsEdge() ? set->edge_repeat : 0;
    const size_t mapCells = size_t(width) * size_t(height);
    const bool rangesCover = ground->cellLow.size() >= mapCells && ground->cellHigh.size() >= mapCells;
    std::vector<float> distances;
    for (const ForestFrame::Block& block : f.blocks)
        for (int64_t row = 0; row < kBlockCells; ++row)
            for (int64_t column = 0; column < kBlockCells; ++column) {
                ++f.cellsVisited;
                const int64_t worldX = block.column * kBlockCells + column, worldZ = block.row * kBlockCells + row;
                const int64_t mapX = worldX - set->origin_x, mapZ = worldZ - set->origin_z;
                const int64_t mx = onMap(mapX, width, repeat), mz = onMap(mapZ, height, repeat);
                const size_t mapCell = size_t(mz) * size_t(width) + size_t(mx);
                uint32_t kind = mapCell < set->map.size() ? set->map[mapCell] & 0x1FFu : 0;
                if (kind == 0 || kind > set->kinds.size()) {
                    ++f.cellsWithoutKind;
                    continue;
                }
                const bool unmapped = mapX >= 0 && mapX < width && mapZ >= 0 && mapZ < height;
                if (unmapped && ground->cellKinds.size() >= mapCells && ground->cellKinds[mapCell] != 0 &&
                    ground->cellKinds[mapCell] <= set->kinds.size())
                    kind = ground->cellKinds[mapCell];
                const uint32_t placements = ground->placementRanges[kind - 1][1];
                if (placements == 0) {
                    ++f.cellsWithoutPlacements;
                    continue;
                }
                const float x = (float(worldX) + 0.5f) * cell, z = (float(worldZ) + 0.5f) * cell;
                const float ex = std::max(std::fabs(x - cx) - half, 0.0f),
                            ez = std::max(std::fabs(z - cz) - half, 0.0f);
                const float distance = std::sqrt(ez * ez + ex * ex);
                if (distance > a) {
                    ++f.cellsBeyondRange;
                    continue;
                }
                const TerrainKind& terrainKind = set->kinds[kind - 1];
                float lo = terrainKind.minY, hi = terrainKind.maxY;
                if (rangesCover) {
                    lo = std::min(lo, ground->cellLow[mapCell]);
                    hi = std::max(hi, ground->cellHigh[mapCell]);
                }
                // A cell whose box lies within its block's, the block wholly in view, is in view.
                const bool withinBlock = block.within && lo >= ground->altitudeMin && hi <= ground->altitudeMax;
                if (!withinBlock && boxOutsideView(x - half - crown, x + half + crown, -(hi + b + treeY), -(lo - b),
                                                   z - half - crown, z + half + crown)) {
                    ++f.cellsCulled;
                    continue;
                }
                f.fewestPlacements = std::min(f.fewestPlacements, placements);
                f.mostPlacements = std::max(f.mostPlacements, placements);
                f.totalPlacements += placements;
                if (placements < kSparsePlacements)
                    ++f.sparseKinds;
                f.instances.push_back({x, z, float(kind), forestCellShare(worldX, worldZ)});
                distances.push_back(distance);
            }
    f.count = uint32_t(f.instances.size());

    // Nearest first, equals in the order they were found, then grouped by level keeping that
    // order inside each.
    std::vector<std::pair<float, uint32_t>> order(f.count);
    for (uint32_t n = 0; n < f.count; ++n) {
        const float dx = f.instances[n].x - cx, dz = f.instances[n].z - cz;
        order[n] = {dx * dx + dz * dz, n};
    }
    std::sort(order.begin(), order.end());
    std::vector<uint32_t> levels(f.count);
    for (uint32_t n = 0; n < f.count; ++n) {
        levels[n] = forestLevel(distances[order[n].second], levelDistance);
        ++f.levelCount[levels[n]];
    }
    for (size_t level = 1; level < kForestLevels; ++level)
        f.levelStart[level] = f.levelStart[level - 1] + f.levelCount[level - 1];
    std::vector<ForestInstance> grouped(f.count);
    std::array<uint32_t, kForestLevels> next = f.levelStart;
    for (uint32_t n = 0; n < f.count; ++n)
        grouped[next[levels[n]]++] = f.instances[order[n].second];
    f.instances = std::move(grouped);
    constants.tFoliage3[3] = float(f.count);
    listForestThreads(*ground, constants, forestBaseThreads(constants), f);
}

} // namespace qv
