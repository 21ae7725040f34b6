#pragma once
// The advanced ground's follower of the title's own map: which cells it changed, with each
// one's first state so it can be put back, and why the title's map is not followed. A fresh
// follower comes with each published ground.

#include "world/terrain/kind_triangles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv {

struct CellBox;
struct TerrainGround;
struct TerrainSet;

// The most map cells whose kind may differ from the folder's for the title's map to be
// taken as this ground's.
constexpr uint32_t kMostDifferingCells = 512;

// The sentence both followers give for a title map that differs in too many cells.
std::string tooManyDifferingCells(uint32_t cells);

// A cell's first state: its node height codes row by row, its colour and cover texels, and
// its height range.
struct SavedCell {
    std::vector<uint16_t> heights;
    std::vector<uint32_t> colours;
    std::vector<uint8_t> covers;
    float low = 0;
    float high = 0;
};

// What changed in the ground, for the backends to upload again: height nodes, texels, cells.
struct ChangedGround {
    CellBox& heights;
    CellBox& texels;
    CellBox& cells;
};

struct TitleMapFollow {
    std::map<uint32_t, SavedCell> savedCells;     // by cell number
    std::vector<TileKindTriangles> kindTriangles; // one a kind of the set, made on first use
    std::vector<uint16_t> folderMap;              // the set's map as the folder gave it
    std::vector<uint16_t> lastTitleMap;
    std::map<uint32_t, uint32_t> overrides; // cell number -> the title's kind drawn there
    uint32_t cellsDiffering = 0;
    uint32_t remakes = 0;
    std::string reason; // why the title's map is not followed; empty while it is

    // Keeps the cell's first state unless it is kept already. A node the cell shares with a
    // cell kept before takes that cell's code, which is still the folder's.
    void saveCell(const TerrainGround& ground, const TerrainSet& set, uint32_t cell);
    // Puts a cell back as the folder gave it.
    void restoreCell(TerrainSet& set, TerrainGround& ground, uint32_t cell, ChangedGround boxes);
};

// Makes the ground follow the title's map: true when the ground was made again.
[[nodiscard]] bool followTitleMap(TitleMapFollow& follow, TerrainSet& set, TerrainGround& ground,
                                  const std::vector<uint16_t>& titleMap, ChangedGround boxes);

// Remakes a cell's height nodes and texels from the kinds the map now gives.
void remakeTitleCell(TitleMapFollow& follow, const TerrainSet& set, TerrainGround& ground, uint32_t cell,
                     ChangedGround boxes);

} // namespace qv
