#pragma once
// The interchanges' slip roads as structure geometry: a deck with barriers (left open on the
// side where it merges with a motorway line), an outer fascia, an underside where it is high,
// and piers.

#include "world/city/structures/motorway.h"

#include <vector>

namespace qv {

struct CitySlipRoad;
struct RoadSection;
struct StructMesh;

void buildSlipRoads(const std::vector<CitySlipRoad>& slipRoads, float metresPerUnit, const RoadSection& motorway,
                    const StructGroundY& groundYAt, StructMesh& mesh, CityMotorwayStats& stats);

} // namespace qv
