#pragma once

#include <cstdint>

namespace qv {

// Every tuning value of the city design, 105 four-byte values in a fixed order. Lengths are
// metres, areas hectares or km2 as their names say, angles degrees. The design reads them
// through its params pointer; only cellsPerTerrainCell and groundRes are set before a design
// (planCellsPerTerrainCell, the city's ground_res), the rest keep these defaults. Where a later
// step calls a value by another name, that name follows in brackets.
struct CityDesignParams {
    float designCell = 6.5f;
    uint32_t cellsPerTerrainCell = 64; // set from the terrain before the design
    uint32_t cellMultiple = 4;         // plan cells a coarse cell (cellsPerBlock)
    float traceStep = 8;               // metres between the points of a traced street
    float arterialPass = 700;          // arterial spacing (arterialSpacing)
    float collectorPass = 320;         // collector spacing (collectorSpacing)
    float localPass1 = 90;             // local spacing where dense (localSpacingDense)
    float localPass2 = 120;            // local spacing where sparse (localSpacingSparse)
    float localPass3 = 1.35f;          // local block aspect where dense (localAspectDense)
    float localPass4 = 2;              // local block aspect where sparse (localAspectSparse)
    float aspectNoiseScale = 2200;     // metres
    float arterialWidth = 24;
    float quayWidth = 14;
    float edgeWidth = 11;
    float collectorWidth = 16;
    float localWidth = 10;
    float quayOffset = 22;
    float ringOffset = 18;
    float ringWidth = 16;
    float countryWidth = 8;
    float countryReach = 18000;
    float countrySpacing = 2400;
    float countryCell = 100;
    float countrySteepSlope = 0.1f;
    float countryReuse = 0.45f;
    float countryJoinDistance = 1500;
    float motorwayMinLength = 9000;
    float motorwayStreetWidth = 27;
    float parallelRadius = 50; // least separation of parallel streets (minStreetSeparation)
    float rampFootMaxHeight = 3;
    float raisedDeckHeight = 6;
    float edgeOffset = 12;
    float parkMinHa = 3;
    float parkErodeRadius = 20;
    float parkSmoothRadius = 30;
    float parkThreshold = 0.55f;
    float parkEdgeMinHa = 4;
    float titleEdgeMinHa = 1;
    float towerMargin = 8;
    float featureFieldRadius = 320;
    float titleFieldRadius = 260;
    float gridNoiseScale = 2600;
    float gridJitterDeg = 9;
    float downtownRadius = 1400;
    float townMinKm2 = 0.08f; // least land region that seeds a town (landCentreMinArea)
    float citySmoothCells = 3;
    float cityThreshold = 0.3f;
    uint32_t cityMarginCells = 3;
    uint32_t pocketMaxCells = 30;
    float densestShare = 0.07f;
    float denseShare = 0.25f;
    float middleShare = 0.36f;
    float worksNoiseScale = 3200;
    float worksNoiseThreshold = 0.26f;
    float worksReach = 400;
    uint32_t groundRes = 128; // set from the city before the design
    float pocketReach = 250;
    float wideBlockSpacing = 150;
    float wideBlockAspect = 1.25f;
    float turnAmplitude = 0.75f;
    float coreTopFloors = 78;
    float coreBaseFloors = 22;
    float corePodiumChance = 0.85f;
    float plazaMargin = 25;
    float setPieceReach = 18;
    float setPieceDepthFloor = 0.28f;
    float unused67 = 30; // no step reads it; it holds its place
    float stadiumRoadReach = 350;
    float bridgeMinAngle = 40; // degrees (crossingMinAngle)
    float bridgeSpacing = 260;
    float motorwayInterchangeSpacing = 2400;
    float motorwayCrossingAngle = 70;
    float pathWidth = 4.5f;
    float parkPathMinArea = 8;     // hectares
    float unused75 = 0;            // no step reads it; it holds its place
    float unused76 = 170;          // no step reads it; it holds its place
    uint32_t spurCellMultiple = 4; // plan cells a spur-search cell (linkBlockCells)
    float stubLength = 250;        // a bridge foot's stub (gateReach)
    float gateSetback = 30;
    float expresswayMargin = 4; // (linkClearance)
    float parkBlockCost = 2;
    float quietBlockCost = 1.4f;
    float costReach = 6500; // longest expressway link (maxLinkLength)
    float cornerLinkCost = 700;
    float sideLinkCost = 1500;
    float backLinkCost = 2500;
    float backLinkMinDistance = 700;
    float maxLinkRadius = 900;
    float minSCurveRadius = 90;
    float minLinkRadius = 55;
    float castReach = 3000;
    float footSpacing = 500;
    float routeEndMargin = 260;
    float finalStraight = 250;
    float approachRadius = 400;
    float expresswayInterchangeSpacing = 1200;
    float expresswayCrossingAngle = 55;
    float nearEndRampGrade = 0.08f;
    float nearEndTaper = 50;
    float nearEndLanding = 12;
    float interchangeEndMargin = 15;
    float maxUnderLength = 400;
    float portalReach = 150;
    float shadeReach = 70;
    uint32_t seed = 792549; // the design's noise seed
};

// The largest side of a ground raster the city takes (a raster is 2 x side^2 bytes).
constexpr uint32_t kMostGroundRes = 4096;

static_assert(sizeof(CityDesignParams) == 105 * 4, "the design's parameters are 105 four-byte values");

// Plan cells along a terrain cell: a whole number of coarse cells (at least one) that comes
// nearest to plan cells of designCell metres (at least 0.5), units being metres a map unit.
uint32_t planCellsPerTerrainCell(const CityDesignParams& params, float units, float terrainCell);

} // namespace qv
