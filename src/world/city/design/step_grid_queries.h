#pragma once
// Queries on the private bucket grids that design steps build for themselves: a grid of
// building centres (id = building index), and a grid of crossing segments (itemFirst = record).

#include "world/city/design/city_designer.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

// Whether (px, pz) lies within the margin of a building whose centre is in the cells of the
// square of half side r round it.
[[nodiscard]] bool nearBuilding(const PointGrid& centres, const std::vector<PlanBuilding>& buildings, float px,
                                float pz, float r, float margin);

// Whether the rectangle overlaps a building whose centre is in the cells of the square of half
// side r round the rectangle's centre; both shrink by 0.25 m a side first, so touching is not
// overlapping.
[[nodiscard]] bool overlapsBuilding(const PointGrid& centres, const std::vector<PlanBuilding>& buildings,
                                    const PlanRect& rect, float r);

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
