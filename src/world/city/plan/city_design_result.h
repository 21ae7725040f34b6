#pragma once
// What the city design of one ground build did: whether a plan was applied, the road network
// the ground shader draws, the design's counts and lines, and why no plan was applied.

#include "world/city/plan/city_design_stats.h"
#include "world/city/plan/city_plan.h"
#include "world/city/plan/road_net.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct CityDesignResult {
    bool designed = false; // a plan was applied
    CityRoadNet roadNet;
    CityDesignStats stats;
    uint32_t cityCellCount = 0;
    int32_t sliceCount = 0; // kinds the apply added
    double applySeconds = 0;
    bool baked = false;
    std::string bakeStatus;
    double readSeconds = 0;
    std::string key;
    std::vector<DesignLine> designLines;
    std::vector<InterchangeRamp> trumpetRamps;
    // Every slip road the structures build: the trumpets' ramps, then the interchanges' and
    // the islands' slip roads.
    std::vector<CitySlipRoad> slipRoads;
    std::vector<StreetBridge> streetBridges;
    uint32_t interchangeCount = 0;
    float motorwayHalfWidth = 0;
    std::vector<StadiumSite> stadiums;
    // Why no plan was applied although the design was not cancelled; empty otherwise.
    std::string error;
};

} // namespace qv
