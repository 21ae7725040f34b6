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

} // namespace qv
