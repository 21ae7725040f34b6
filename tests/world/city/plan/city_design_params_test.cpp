#include "world/city/plan/city_design_params.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace qv {
namespace {

struct Row {
    size_t offset;
    bool whole;
    double value;
};

// The 105 rows in their order: each name's place, whether it is a whole number, and its default.
const Row kRows[] = {
    {offsetof(CityDesignParams, designCell), false, 6.5},
    {offsetof(CityDesignParams, cellsPerTerrainCell), true, 64},
    {offsetof(CityDesignParams, cellMultiple), true, 4},
    {offsetof(CityDesignParams, traceStep), false, 8},
    {offsetof(CityDesignParams, arterialPass), false, 700},
    {offsetof(CityDesignParams, collectorPass), false, 320},
    {offsetof(CityDesignParams, localPass1), false, 90},
    {offsetof(CityDesignParams, localPass2), false, 120},
    {offsetof(CityDesignParams, localPass3), false, 1.35},
    {offsetof(CityDesignParams, localPass4), false, 2},
    {offsetof(CityDesignParams, aspectNoiseScale), false, 2200},
    {offsetof(CityDesignParams, arterialWidth), false, 24},
    {offsetof(CityDesignParams, quayWidth), false, 14},
    {offsetof(CityDesignParams, edgeWidth), false, 11},
    {offsetof(CityDesignParams, collectorWidth), false, 16},
    {offsetof(CityDesignParams, localWidth), false, 10},
    {offsetof(CityDesignParams, quayOffset), false, 22},
    {offsetof(CityDesignParams, ringOffset), false, 18},
    {offsetof(CityDesignParams, ringWidth), false, 16},
    {offsetof(CityDesignParams, countryWidth), false, 8},
    {offsetof(CityDesignParams, countryReach), false, 18000},
    {offsetof(CityDesignParams, countrySpacing), false, 2400},
    {offsetof(CityDesignParams, countryCell), false, 100},
    {offsetof(CityDesignParams, countrySteepSlope), false, 0.1},
    {offsetof(CityDesignParams, countryReuse), false, 0.45},
    {offsetof(CityDesignParams, countryJoinDistance), false, 1500},
    {offsetof(CityDesignParams, motorwayMinLength), false, 9000},
    {offsetof(CityDesignParams, motorwayStreetWidth), false, 27},
    {offsetof(CityDesignParams, parallelRadius), false, 50},
    {offsetof(CityDesignParams, rampFootMaxHeight), false, 3},
    {offsetof(CityDesignParams, raisedDeckHeight), false, 6},
    {offsetof(CityDesignParams, edgeOffset), false, 12},
    {offsetof(CityDesignParams, parkMinHa), false, 3},
    {offsetof(CityDesignParams, parkErodeRadius), false, 20},
    {offsetof(CityDesignParams, parkSmoothRadius), false, 30},
    {offsetof(CityDesignParams, parkThreshold), false, 0.55},
    {offsetof(CityDesignParams, parkEdgeMinHa), false, 4},
    {offsetof(CityDesignParams, titleEdgeMinHa), false, 1},
    {offsetof(CityDesignParams, towerMargin), false, 8},
    {offsetof(CityDesignParams, featureFieldRadius), false, 320},
    {offsetof(CityDesignParams, titleFieldRadius), false, 260},
    {offsetof(CityDesignParams, gridNoiseScale), false, 2600},
    {offsetof(CityDesignParams, gridJitterDeg), false, 9},
    {offsetof(CityDesignParams, downtownRadius), false, 1400},
    {offsetof(CityDesignParams, townMinKm2), false, 0.08},
    {offsetof(CityDesignParams, citySmoothCells), false, 3},
    {offsetof(CityDesignParams, cityThreshold), false, 0.3},
    {offsetof(CityDesignParams, cityMarginCells), true, 3},
    {offsetof(CityDesignParams, pocketMaxCells), true, 30},
    {offsetof(CityDesignParams, densestShare), false, 0.07},
    {offsetof(CityDesignParams, denseShare), false, 0.25},
    {offsetof(CityDesignParams, middleShare), false, 0.36},
    {offsetof(CityDesignParams, worksNoiseScale), false, 3200},
    {offsetof(CityDesignParams, worksNoiseThreshold), false, 0.26},
    {offsetof(CityDesignParams, worksReach), false, 400},
    {offsetof(CityDesignParams, groundRes), true, 128},
    {offsetof(CityDesignParams, pocketReach), false, 250},
    {offsetof(CityDesignParams, wideBlockSpacing), false, 150},
    {offsetof(CityDesignParams, wideBlockAspect), false, 1.25},
    {offsetof(CityDesignParams, turnAmplitude), false, 0.75},
    {offsetof(CityDesignParams, coreTopFloors), false, 78},
    {offsetof(CityDesignParams, coreBaseFloors), false, 22},
    {offsetof(CityDesignParams, corePodiumChance), false, 0.85},
    {offsetof(CityDesignParams, plazaMargin), false, 25},
    {offsetof(CityDesignParams, setPieceReach), false, 18},
    {offsetof(CityDesignParams, setPieceDepthFloor), false, 0.28},
    {offsetof(CityDesignParams, unused67), false, 30},
    {offsetof(CityDesignParams, stadiumRoadReach), false, 350},
    {offsetof(CityDesignParams, bridgeMinAngle), false, 40},
    {offsetof(CityDesignParams, bridgeSpacing), false, 260},
    {offsetof(CityDesignParams, motorwayInterchangeSpacing), false, 2400},
    {offsetof(CityDesignParams, motorwayCrossingAngle), false, 70},
    {offsetof(CityDesignParams, pathWidth), false, 4.5},
    {offsetof(CityDesignParams, parkPathMinArea), false, 8},
    {offsetof(CityDesignParams, unused75), false, 0},
    {offsetof(CityDesignParams, unused76), false, 170},
    {offsetof(CityDesignParams, spurCellMultiple), true, 4},
    {offsetof(CityDesignParams, stubLength), false, 250},
    {offsetof(CityDesignParams, gateSetback), false, 30},
    {offsetof(CityDesignParams, expresswayMargin), false, 4},
    {offsetof(CityDesignParams, parkBlockCost), false, 2},
    {offsetof(CityDesignParams, quietBlockCost), false, 1.4},
    {offsetof(CityDesignParams, costReach), false, 6500},
    {offsetof(CityDesignParams, cornerLinkCost), false, 700},
    {offsetof(CityDesignParams, sideLinkCost), false, 1500},
    {offsetof(CityDesignParams, backLinkCost), false, 2500},
    {offsetof(CityDesignParams, backLinkMinDistance), false, 700},
    {offsetof(CityDesignParams, maxLinkRadius), false, 900},
    {offsetof(CityDesignParams, minSCurveRadius), false, 90},
    {offsetof(CityDesignParams, minLinkRadius), false, 55},
    {offsetof(CityDesignParams, castReach), false, 3000},
    {offsetof(CityDesignParams, footSpacing), false, 500},
    {offsetof(CityDesignParams, routeEndMargin), false, 260},
    {offsetof(CityDesignParams, finalStraight), false, 250},
    {offsetof(CityDesignParams, approachRadius), false, 400},
    {offsetof(CityDesignParams, expresswayInterchangeSpacing), false, 1200},
    {offsetof(CityDesignParams, expresswayCrossingAngle), false, 55},
    {offsetof(CityDesignParams, nearEndRampGrade), false, 0.08},
    {offsetof(CityDesignParams, nearEndTaper), false, 50},
    {offsetof(CityDesignParams, nearEndLanding), false, 12},
    {offsetof(CityDesignParams, interchangeEndMargin), false, 15},
    {offsetof(CityDesignParams, maxUnderLength), false, 400},
    {offsetof(CityDesignParams, portalReach), false, 150},
    {offsetof(CityDesignParams, shadeReach), false, 70},
    {offsetof(CityDesignParams, seed), true, 792549},
};

TEST(CityDesignParamsTest, NamesAndDefaultsInTheirOrder)
{
    static_assert(std::size(kRows) == 105);
    const CityDesignParams params;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        EXPECT_EQ(kRows[i].offset, i * 4) << "row " << i + 1;
        const char* at = reinterpret_cast<const char*>(&params) + kRows[i].offset;
        if (kRows[i].whole) {
            uint32_t value = 0;
            std::memcpy(&value, at, 4);
            EXPECT_EQ(value, kRows[i].value) << "row " << i + 1;
        } else {
            float value = 0;
            std::memcpy(&value, at, 4);
            EXPECT_EQ(value, float(kRows[i].value)) << "row " << i + 1;
        }
    }
}

TEST(CityDesignParamsTest, PlanCellsPerTerrainCell)
{
    struct Case {
        float designCell;
        float units;
        float terrainCell;
        uint32_t cells;
    };
    const Case cases[] = {
        {6.5f, 1, 256, 40},             // 256 / 6.5 / 4 = 9.8: ten coarse cells
        {6.5f, 1, 2, 4},                // never below one coarse cell
        {0.1f, 1, 10, 20},              // a cell under 0.5 m counts as 0.5 m
        {6.5f, 1, 6.5f * 4 * 2.5f, 12}, // halves away from zero
        {6.5f, 0, 256, 4},
    };
    for (const Case& c : cases) {
        CityDesignParams params;
        params.designCell = c.designCell;
        EXPECT_EQ(planCellsPerTerrainCell(params, c.units, c.terrainCell), c.cells) << c.terrainCell;
    }
    CityDesignParams single;
    single.cellMultiple = 0;
    EXPECT_EQ(planCellsPerTerrainCell(single, 1, 13), 2u);
}

} // namespace
} // namespace qv
