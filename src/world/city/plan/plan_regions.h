#pragma once

#include "world/city/plan/city_plan.h"

#include <cstdint>
#include <vector>

namespace qv {

// For each point (x, z pairs in map units; units metres a map unit) the labelled region whose
// cell lies nearest within 300 m of the point's cell, on a grid of labels over the plan's cells:
// one flag byte a label (index 0 to labelCount), set for every region some point found;
// counter rises by one for each region newly flagged.
std::vector<uint8_t> regionsNearPoints(const std::vector<int32_t>& labels, uint32_t labelCount, const CityPlan& plan,
                                       float units, const std::vector<float>& points, uint32_t& counter);

} // namespace qv
