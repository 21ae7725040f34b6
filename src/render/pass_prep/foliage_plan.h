#pragma once

// The dispatch plan of the foliage compute passes: per level of cells the thread groups of
// 64 it takes and the pass block its dispatch reads, then the totals of the whole dispatch.

#include "render/shaders/float4.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class TerrainStage;

// The foliage's cells by level: the cell count (the row of the cells' list where the cull's
// threads begin), the per-cell base (placements a cell tries at level 0) and, per level, the
// first cell's index, the level's cell count, its first thread and its threads.
struct FoliageLayout {
    static constexpr int levels = 11;

    uint32_t cellCount = 0;
    uint32_t perCellBase = 0;
    std::array<uint32_t, levels> firstCell{};
    std::array<uint32_t, levels> cells{};
    std::array<uint32_t, levels> firstThread{};
    std::array<uint32_t, levels> threads{};
};

// The shaders' "TerrainPass" block.
struct TerrainPassBlock {
    Float4 tPass{};
    Float4 tPass2{};
    Float4 tPass3{};
    Float4 tPass4{};
};

static_assert(sizeof(TerrainPassBlock) == 4 * 16, "the TerrainPass block is four registers");

struct FoliageLevel {
    uint32_t groups = 0;
    TerrainPassBlock pass;
};

struct FoliagePlan {
    std::vector<FoliageLevel> levels;
    uint32_t totalGroups = 0;
    uint32_t totalThreads = 0;
    TerrainPassBlock pass;
};

void foliageDispatchPlan(const FoliageLayout& layout, FoliagePlan& plan);

// The layout of the stage's frame over its `cellCount` forest cells: the placements a cell
// tries from its foliage constants (none when the stage places no trees), its levels and the
// threads the stage listed for each level's cells (none for a cell whose trees the cull would
// only drop).
FoliageLayout stageFoliageLayout(const TerrainStage& stage, uint32_t cellCount);

} // namespace qv
