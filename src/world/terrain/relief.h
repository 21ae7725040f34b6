#pragma once
#include <cstdint>
#include <vector>

namespace qv {

struct TerrainSet;
struct TerrainGround;
struct ReliefFile;

// Lays the relief file the set names onto the built ground: its node offsets (keeping the
// title's buildings where they are), its land, forest and hill grids, its detail layer and
// its cover. What it did, or why it did nothing, is in the ground's relief fields and note.
void fitReliefToGrid(const TerrainSet& set, TerrainGround& ground);

// A section grid of the file brought to the forest map's grid.
void resampleReliefGrid(const ReliefFile& file, const TerrainGround& ground, const std::vector<uint8_t>& section,
                        std::vector<uint8_t>& out);
// A byte a height node: 1 on the nodes under or near the title's buildings.
void buildingNodeMask(const TerrainSet& set, const TerrainGround& ground, std::vector<uint8_t>& out);
// The file's detail layer of 64 x 64 cells into the ground's detail atlas.
void reliefDetail(const TerrainSet& set, const ReliefFile& file, TerrainGround& ground);
// The land and forest grids turned into bare ground and vegetation on the colour and
// cover layers.
void reliefCover(const TerrainSet& set, TerrainGround& ground);

} // namespace qv
