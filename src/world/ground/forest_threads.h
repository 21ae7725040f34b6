#pragma once
// The forest cull's threads: of each forest cell's placements, only those whose share can
// pass the forest map anywhere the cell's trees stand, each one thread of the cull.

#include "world/ground/forest_instances.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct TerrainConstants;
struct TerrainGround;

// The placements a cell at distance level 0 tries: the x of `tFoliage2`, as a whole number.
uint32_t forestBaseThreads(const TerrainConstants& c);

// The placements a cell at distance level `level` tries when a cell at level 0 tries `base`:
// base / 2^level, rounded up, at least one.
uint32_t forestThreadsPerCell(uint32_t base, uint32_t level);

// Lists `forest`'s threads into its `threads` and `threadStart`: cell n of level L takes its
// kind's placements k below forestThreadsPerCell(base, L) and below the kind's count, as the
// cull's full pass would, but only those whose share (the fourth value) lies below the
// densest texel of the forest map the cell's placements can reach, and none when they all
// lie past the trees' reach from the eye. A tree the full pass keeps passes both tests, so
// the cull keeps the same trees in the same order.
void listForestThreads(const TerrainGround& ground, const TerrainConstants& c, uint32_t base, ForestFrame& forest);

// The cull's list of cells as the device reads it, in rows of 16 bytes: the cells (x, z,
// kind, share as they stand), then the threads two to a row (cell, placement in its kind),
// the last row's second half zero when the threads are odd.
size_t forestCullRowCount(const ForestFrame& forest);
// Writes every byte of the forestCullRowCount rows at `rows`; a caller keeps its memory from
// frame to frame, as the list runs to megabytes.
void writeForestCullRows(const ForestFrame& forest, void* rows);

} // namespace qv
