#pragma once

#include "render/city_design/road_section.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

// A street of the plan: points are x, z pairs in metres.
struct StreetLine {
    std::vector<float> points;
    uint8_t kind = 0; // 0 arterial, 1 quay, 2 edge, 3 collector, 4 local, 5 ring, 6 country, 7 motorway
    float width = 0;
    bool noEnds = false;
    bool startJoined = false;
    bool endJoined = false;
    bool startCut = false;
    bool endCut = false;
    bool live = false;

    bool operator==(const StreetLine&) const = default;
};

// Where a design line crosses water, with its girder, piers and colours.
struct WaterCrossing {
    float start = 0; // metres along the line
    float end = 0;
    float girderDepth = 4;
    float span = 200;
    std::array<float, 3> pierMeasures = {4, 2, 20};
    bool girderFromTitle = false;
    std::array<std::array<float, 3>, 3> colours = {{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}};
    bool pier = false;

    bool operator==(const WaterCrossing&) const = default;
};

// A motorway or expressway line: x, z, height triples in map units, one level byte a point
// (0 at grade; 1 to 4 above the ground, 2 a suspension span, 3 raised, 4 over water; 5 in a
// cut; 6 in a tunnel).
struct DesignLine {
    std::vector<float> points;
    std::vector<uint8_t> pointFlags;
    std::vector<WaterCrossing> crossings;
    float length = 0; // metres
    uint8_t expressway = 0;
    float halfWidth = 0;
    bool startOnFoot = false;
    bool endOnFoot = false;
    RoadSection section;

    bool operator==(const DesignLine&) const = default;
};

// One ramp of a trumpet interchange: x, z, height triples, and where it leaves and joins.
struct InterchangeRamp {
    std::vector<float> points;
    int32_t crossedLine = -1;
    std::array<int32_t, 2> crossedSides = {0, 0};
    float crossedFrom = 0;
    float crossedTo = 0;
    float width = 0;
    int32_t linkLine = -1;
    std::array<int32_t, 2> linkSides = {0, 0};
    float linkFrom = 0;
    float linkTo = 0;

    bool operator==(const InterchangeRamp&) const = default;
};

// A street bridge over the motorway, or one of its side ramps.
struct StreetBridge {
    std::vector<float> points;
    float width = 0;
    uint32_t shaderClass = 0;
    int32_t line = -1;
    float along = 0;
    float x = 0;
    float z = 0;
    float dirX = 0;
    float dirZ = 0;
    bool atInterchange = false;
    bool sideStreet = false;
    bool overCut = false;

    bool operator==(const StreetBridge&) const = default;
};

struct StadiumSite {
    float x = 0;
    float z = 0;
    float facingCos = 1;
    float facingSin = 0;
    float height = 0; // map units
    float seed = 0;
    std::vector<float> parkingRows; // three values a row: start, end, near edge
    uint32_t bays = 0;

    bool operator==(const StadiumSite&) const = default;
};

// A designed building on its lot.
struct CityBuilding {
    float x = 0;
    float z = 0;
    float halfLength = 0;
    float halfWidth = 0;
    float dirX = 1;
    float dirZ = 0;
    float height = 0;
    std::array<uint8_t, 3> bytes = {0, 0, 0}; // the last is the lot's ground class
    uint32_t value = 0;
    bool flag = false;
    float lotX = 0;
    float lotZ = 0;
    float lotHalfLength = 0;
    float lotHalfWidth = 0;

    bool operator==(const CityBuilding&) const = default;
};

// A terrain cell that the city covers, with its share of the buildings and roadside points.
struct CityCell {
    int32_t column = 0;
    int32_t row = 0;
    uint32_t firstBuilding = 0;
    uint32_t buildingCount = 0;
    uint32_t firstRoadsidePoint = 0;
    uint32_t roadsidePointCount = 0;
    bool flag = false;

    bool operator==(const CityCell&) const = default;
};

// The design's statistics: counts, areas and lengths, then eleven step timings, held byte for
// byte as the two bake files carry them.
struct CityDesignStats {
    std::array<uint8_t, 632> bytes{};

    bool operator==(const CityDesignStats&) const = default;
};

static_assert(sizeof(CityDesignStats) == 632);

// The product of one city design: the members the city design bake fills, with the plan's
// defaults.
struct CityPlan {
    float originX = 0;
    float originZ = 0;
    float cell = 6.5f;
    uint32_t columns = 0;
    uint32_t rows = 0;
    int32_t cityColumnMin = 0;
    int32_t cityRowMin = 0;
    int32_t cityColumnMax = -1;
    int32_t cityRowMax = -1;
    std::vector<uint8_t> cellClass;
    std::vector<StadiumSite> stadiums;
    float gridCell = 26.0f;
    std::vector<StreetLine> streets;
    std::vector<DesignLine> designLines;
    std::vector<InterchangeRamp> trumpetRamps;
    std::vector<StreetBridge> streetBridges;
    uint32_t interchangeCount = 0;
    float motorwayHalfWidth = 0;
    std::vector<CityBuilding> buildings;
    std::vector<float> roadsidePoints; // x, z and a value from 3 to 4.8 a point
    std::vector<CityCell> cityCells;
    uint32_t groundRes = 128;
    std::vector<uint8_t> groundSlices;
    float pavedLevel = 1.0f;
    float halfPavedLevel = 1.0f;
    float thirdLevel = 1.0f;
    CityDesignStats stats;

    bool operator==(const CityPlan&) const = default;
};

} // namespace qv
