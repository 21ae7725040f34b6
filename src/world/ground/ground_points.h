#pragma once
// The points the ground's buildings stand at, one draw instance each: the built ground's own
// buildings in view, then the folder's standing structures at their levels of detail, with the
// runs of structure points that share a level.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct TerrainGround;
struct StructureSet;
struct StructureLod;

struct GroundPointRun {
    uint32_t first = 0; // the run's first element
    uint32_t count = 0;
    uint32_t group = 0; // the structure level the run's points draw
};

struct GroundPoints {
    // Four floats an element: x and z where it stands, its kind from 1 (a structure's with its
    // cross-fade in the fraction) and its height, y down; at least one element.
    std::vector<std::array<float, 4>> elements;
    uint32_t count = 0;          // elements that are points
    uint32_t firstPartCount = 0; // of them the built ground's
    std::vector<GroundPointRun> runs;
};

// From the built ground's building cells named by `indices` (cells past the ground's list are
// left out), sorted by kind, then, with a structure set, the structure points sorted by their
// level and placement (points naming no placement of the set left out); a structure point's
// kind follows the `firstWord` kinds of the ground and its level's first.
void buildGroundPoints(const TerrainGround* ground, uint32_t firstWord, const std::vector<uint32_t>& indices,
                       const StructureSet* structures, const std::vector<StructureLod>& structurePoints,
                       GroundPoints& out);

} // namespace qv
