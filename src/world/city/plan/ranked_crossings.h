#pragma once
// Where a street segment crosses the other streets' segments of a crossing grid, each crossing
// with the half width the street must keep clear there by the crossed street's rank.

#include "world/city/plan/city_plan.h"
#include "world/city/plan/segment_grid.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

// A segment of a street as a crossing step keeps it.
struct CrossingRecord {
    float x0 = 0;
    float z0 = 0;
    float x1 = 0;
    float z1 = 0;
    uint32_t line = 0;
};

// The rank of a street kind at a crossing: motorway 4, arterial 3, edge and local 1, the rest 2.
int streetRank(uint8_t kind);

// (t along q, half the other street's width when it ranks at least as high as queryKind, else
// 0) for every record of another street that q crosses in the box's cells.
void rankedCrossings(const SegmentGrid& grid, const std::vector<CrossingRecord>& records,
                     const std::vector<StreetLine>& streets, const CrossingRecord& q, uint8_t queryKind,
                     const SearchBox& box, std::vector<std::pair<float, float>>& out);

} // namespace qv
