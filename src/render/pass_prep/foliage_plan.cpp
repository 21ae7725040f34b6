#include "render/pass_prep/foliage_plan.h"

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
        const uint32_t cells = layout.cells[i];
        if (cells == 0)
            continue;
        // A cell at level i takes base / 2^i threads, rounded up, and at least one.
        const uint64_t step = uint64_t(1) << i;
        const uint32_t perCell = std::max<uint32_t>(1, uint32_t((base + step - 1) / step));
        const uint32_t threads = cells * perCell;
        used.push_back({i, perCell, threads, (threads + kGroupThreads - 1) / kGroupThreads});
        plan.totalGroups += used.back().groups;
        plan.totalThreads += threads;
    }

    const float total = float(plan.totalGroups);
    uint32_t before = 0;
    for (const Level& level : used) {
        FoliageLevel record;
        record.groups = level.groups;
        record.pass.tPass = {float(layout.firstCell[level.index]), float(level.perCell), float(level.index),
                             float(layout.cells[level.index])};
        record.pass.tPass2 = {0.0f, float(before), total, total};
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
    layout.perCellBase = uint32_t(std::max<int64_t>(0, int64_t(stage.constants.tFoliage2[0])));
    if (int64_t(stage.constants.tFoliage3[3]) == 0)
        layout.perCellBase = 0;
    for (int i = 0; i < FoliageLayout::levels; ++i) {
        layout.firstCell[i] = stage.forest.levelStart[i];
        layout.cells[i] = stage.forest.levelCount[i];
    }
    return layout;
}

} // namespace qv
