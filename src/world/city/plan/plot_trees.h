#pragma once
// The tree placements of a plan's plot: the title kind's trees that stay clear of the plot's
// buildings and on its green ground, then the plan's own trees, in a range of the plot cell's
// own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct CityCell;
struct CityPlan;
struct CitySet;
struct TerrainGround;
struct TerrainSet;

// Shuffles count placements from first, the same for the same seed.
void shuffleTreeRange(std::vector<std::array<float, 4>>& placements, uint32_t first, uint32_t count, uint32_t seed);

// Gives plot cell `cell` (an index into the terrain grid) a placement range of its own.
// titleKind is the CitySet's kind for the cell's title kind, or -1; rasterBytes the bytes of
// one plot's rasters.
void replantPlotTrees(const TerrainSet& terrain, TerrainGround& ground, const CityPlan& plan, const CityCell& plot,
                      size_t plotIndex, int32_t titleKind, const CitySet& city, uint64_t rasterBytes, size_t cell);

// Numbers the plots' own placement ranges in the ground's placementCellRanges again from the
// applied city, as replantPlotTrees left them: the plots were applied first, each adding one
// city kind on its cell in plot order and, unless its cell has no title kind with a range,
// the next placement range after the title kinds' own.
void renumberPlotTreeRanges(const TerrainSet& terrain, TerrainGround& ground, const CitySet& city);

} // namespace qv
