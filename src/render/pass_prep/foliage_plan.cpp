#include "render/pass_prep/foliage_plan.h"

#include "world/ground/forest_instances.h"
#include "world/ground/forest_threads.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>

namespace qv {
namespace {

constexpr uint32_t kGroupThreads = 64;

} // namespace

void foliageDispatchPlan(const FoliageLayout& layout, FoliagePlan& plan)
{
    plan.levels.clear();
    plan.totalGroups = 0;
    plan.totalThreads = 0;
    plan.pass = TerrainPassBlock{};
    const uint32_t base = layout.perCellBase;
    if (layout.cellCount == 0 || base == 0)
        return;

    struct Level {
        uint32_t index;
        uint32_t perCell;
        uint32_t threads;
        uint32_t groups;
    };
    std::vector<Level> used;
    for (uint32_t i = 0; i < uint32_t(FoliageLayout::levels); ++i) {
        const uint32_t threads = layout.threads[i];
        if (layout.cells[i] == 0 || threads == 0)
            continue;
        const uint32_t perCell = forestThreadsPerCell(base, i);
        used.push_back({i, perCell, threads, (threads + kGroupThreads - 1) / kGroupThreads});
        plan.totalGroups += used.back().groups;
        plan.totalThreads += threads;
    }

    const float total = float(plan.totalGroups);
    uint32_t before = 0;
    for (const Level& level : used) {
        FoliageLevel record;
        record.groups = level.groups;
        record.pass.tPass = {float(layout.firstThread[level.index]), float(level.perCell), float(level.index),
                             float(level.threads)};
        record.pass.tPass2 = {0.0f, float(before), total, total};
        record.pass.tPass3 = {float(layout.cellCount), 0.0f, 0.0f, 0.0f};
        record.pass.tPass4 = {1.0f, 0.0f, 0.0f, 0.0f};
        plan.levels.push_back(record);
        before += level.groups;
    }
    plan.pass.tPass2 = {0.0f, 0.0f, total, total};
    plan.pass.tPass4 = {1.0f, 0.0f, 0.0f, 0.0f};
}

FoliageLayout stageFoliageLayout(const TerrainStage& stage, uint32_t cellCount)
{
    FoliageLayout layout;
    layout.cellCount = cellCount;
    layout.perCellBase = forestBaseThreads(stage.constants);
    if (int64_t(stage.constants.tFoliage3[3]) == 0)
        layout.perCellBase = 0;
    const std::vector<ForestInstance>& cells = stage.forest.instances;
    const std::vector<uint32_t>& starts = stage.forest.threadStart;
    // The stage's threads of each level's cells, when it listed them for the cells uploaded.
    const bool listed = cellCount == cells.size() && starts.size() == cells.size() + 1;
    for (int i = 0; i < FoliageLayout::levels; ++i) {
        const uint32_t first = stage.forest.levelStart[i];
        const uint32_t count = stage.forest.levelCount[i];
        layout.firstCell[i] = first;
        layout.cells[i] = count;
        if (listed && count != 0 && size_t(first) + count <= cells.size()) {
            layout.firstThread[i] = starts[first];
            layout.threads[i] = starts[first + count] - starts[first];
        }
    }
    return layout;
}

} // namespace qv
