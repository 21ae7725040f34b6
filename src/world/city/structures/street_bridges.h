#pragma once
// The streets the design laid across the motorway, built where they leave the ground: decks
// with kerbs, sidewalks, parapets and undersides, abutments at the motorway's edges and piers
// in its separators.

#include "world/city/structures/motorway.h"

#include <vector>

namespace qv {

struct CitySlipRoad;
struct DesignLine;
struct RoadSection;
struct StreetBridge;
struct StructMesh;

void buildStreetBridges(const std::vector<StreetBridge>& bridges, const std::vector<DesignLine>& lines,
                        float metresPerUnit, const RoadSection& motorway, const StructGroundY& groundYAt,
                        const std::vector<CitySlipRoad>& slipRoads, StructMesh& mesh, CityMotorwayStats& stats);

} // namespace qv
