#pragma once
#include <atomic>
#include <cstdint>

namespace qv {

struct TerrainSet;
struct TerrainGround;

// Builds the ground's layers from the terrain description into a fresh `out`: heights at
// n nodes a cell, colour and cover at m texels a cell, the kinds' triangle tables and
// building meshes, tree placements and canopy tiles, and the forest map. Node and texel rows
// are shared among `tasks` tasks (0: one a hardware thread, at most 16), which give up when
// the cancel flag is set; `built` then stays false.
void terrainBuild(const TerrainSet& set, uint32_t n, uint32_t m, TerrainGround& out, const std::atomic<bool>* cancel,
                  unsigned tasks = 0);

} // namespace qv
