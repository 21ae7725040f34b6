#pragma once

#include "world/city/plan/city_design_stats.h"
#include "world/city/plan/road_section.h"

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

// Where a design line crosses water (a span of the viaduct), built after the title's own
// bridge there: its girder, the rhythm of its piers, its pylons and its colours.
struct WaterCrossing {
    float start = 0; // metres along the line, set by the crossing step
    float end = 0;
    float deckDepth = 4;        // the girder's depth, metres
    float titleSpan = 200;      // the title's bridge's length, metres: the water piers' spacing
    float pylonWidth = 4;       // the pier's size
    float pylonOffset = 2;      // outside the deck's edge
    float pylonHeight = 20;     // above the bridge foot's base
    bool deckFromTitle = false; // deckDepth was measured on the title's bridge
    std::array<float, 3> deckColour = {0.5f, 0.5f, 0.5f};
    std::array<float, 3> sideColour = {0.5f, 0.5f, 0.5f};
    std::array<float, 3> pylonColour = {0.5f, 0.5f, 0.5f};
    bool hasPylons = false;

    bool operator==(const WaterCrossing&) const = default;
};

// A point of a design line in map units, with the unit direction of its segment.
struct DesignLinePoint {
    float x = 0;
    float z = 0;
    float height = 0;
    float dirX = 0;
    float dirZ = 0;
};

// The level bytes of a design line's points.
constexpr uint8_t kLevelAtGrade = 0;
constexpr uint8_t kLevelSuspension = 2; // on a suspension span
constexpr uint8_t kLevelRaised = 3;     // raised on a water crossing's approach
constexpr uint8_t kLevelWater = 4;      // on a water crossing
constexpr uint8_t kLevelCut = 5;
constexpr uint8_t kLevelTunnel = 6;

// A motorway or expressway line: x, z, height triples in map units (up is a more negative
// height), one level byte a point (0 at grade; 1 to 4 above the ground, 2 a suspension span,
// 3 raised, 4 over water; 5 in a cut; 6 in a tunnel). The structure steps call the level bytes
// states, the crossings spans, the half width reach, and the two foot flags joinedAtStart and
// joinedAtEnd.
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

    // The point `distance` metres along (units metres a map unit): the first point for a
    // negative distance, the last one beyond the end; false for a line of fewer than two points.
    [[nodiscard]] bool pointAt(float units, float distance, DesignLinePoint& point) const;

    bool operator==(const DesignLine&) const = default;
};

// What the motorway's tracing from the title's decks found: the deck pieces of a motorway
// width, the lines kept, the joins of chains across gaps and the kept lines' kilometres.
struct MotorwayTrace {
    uint32_t pieces = 0;
    uint32_t lines = 0;
    int32_t joins = 0;
    float km = 0;

    bool operator==(const MotorwayTrace&) const = default;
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

// One row of a stadium's car park in the stadium's frame: where it starts and ends along the
// long axis, and the near edge across it of its band, which runs 16.5 m deep from there.
struct ParkingRow {
    float start = 0;
    float end = 0;
    float nearEdge = 0;

    bool operator==(const ParkingRow&) const = default;
};
static_assert(sizeof(ParkingRow) == 12, "a car-park row is three floats on the bakes");

struct StadiumSite {
    float x = 0;
    float z = 0;
    float facingCos = 1;
    float facingSin = 0;
    float height = 0; // map units
    float seed = 0;
    std::vector<ParkingRow> parkingRows;
    uint32_t bays = 0;

    bool operator==(const StadiumSite&) const = default;
};

// A street end the street passes left for later steps (a ramp foot no street reached, a
// slip road's far end): its point and direction, width, kind (0 a foot met by its own street,
// 1 a foot on ground that takes no street, 2 an end still to be met, 3 a foot met by another
// foot's street; later steps use 4 to 6), the cell class there, a flag and a value.
struct StreetEnd {
    float x = 0;
    float z = 0;
    float dirX = 0;
    float dirZ = 0;
    float width = 0;
    uint8_t kind = 0;
    uint8_t cellKind = 0;
    uint8_t flag = 0;
    float value = 0;

    bool operator==(const StreetEnd&) const = default;
};

// A slip road between a design line and the streets (or a second line): x, z, height points
// in map units; the side of line A it keeps in the line's frame and in its own, the stretch
// of line A it runs beside (metres, ascending), its width and the same for line B (-1 none).
struct CitySlipRoad {
    std::vector<float> points;
    uint32_t lineA = 0;
    int32_t sideA = 0;
    int32_t pathSideA = 0;
    float sA0 = 0;
    float sA1 = 0;
    float width = 0;
    int32_t lineB = -1;
    int32_t sideB = 0;
    int32_t pathSideB = 0;
    float sB0 = 0;
    float sB1 = 0;

    bool operator==(const CitySlipRoad&) const = default;
};

// What the interchange step made of one street crossing an expressway.
enum class CrossingOutcome : uint8_t {
    built = 0,
    tooOblique = 1,
    noRoomNearEnd = 2,
    lineBends = 3,
    notAtGrade = 4,
    streetBends = 5,
    groundUnsuitable = 6,
    tooNear = 7, // another interchange too near, or an island served or none
};

struct LineCrossing {
    float x = 0;
    float z = 0;
    float along = 0;
    float lineLength = 0;
    int32_t line = 0;
    CrossingOutcome outcome = CrossingOutcome::built;
    uint8_t pass = 0;
    uint8_t shortTaper = 0; // the near-end taper replaced the line's longer one

    bool operator==(const LineCrossing&) const = default;
};

// The interchange step's counts of expressway crossings.
struct CrossingTally {
    uint32_t examined = 0;
    uint32_t tooOblique = 0;
    uint32_t noRoom = 0;
    uint32_t lineBends = 0;
    uint32_t notAtGrade = 0;
    uint32_t streetBends = 0;
    uint32_t groundUnsuitable = 0;
    uint32_t nearEndFits = 0;

    bool operator==(const CrossingTally&) const = default;
};

// A designed building on its lot.
struct PlanBuilding {
    float x = 0;
    float z = 0;
    float halfLength = 0;
    float halfWidth = 0;
    float dirX = 1;
    float dirZ = 0;
    float height = 0;
    std::array<uint8_t, 3> bytes = {0, 0, 0}; // style, building class, the lot's ground class
    float rank = 0;                           // a draw of its own, 0..1
    bool shaft = false;                       // the lower part of a split tower
    float lotX = 0;
    float lotZ = 0;
    float lotHalfLength = 0;
    float lotHalfWidth = 0;

    bool operator==(const PlanBuilding&) const = default;
};

// What the building step counted beside the statistics block: plots tried, podiums and split
// towers, buildings by class (0 densest .. 6 core) and by style class, and kilometres of street
// frontage (both sides) and of building frontage.
struct BuildingCounts {
    uint32_t plotsTried = 0;
    uint32_t podiums = 0;
    uint32_t splitTowers = 0;
    std::array<uint32_t, 7> perClass{};
    std::array<uint32_t, 8> perStyleClass{};
    float streetFrontageKm = 0;
    float buildingFrontageKm = 0;

    bool operator==(const BuildingCounts&) const = default;
};

// Where one of the title's bridges comes down to an island: the foot's place in metres, its
// outward direction, the deck's width, height above the base and rise a metre, the bridge it
// belongs to and its island (-1 none); the links to the islands fill the last three.
struct BridgeFoot {
    float x = 0;
    float z = 0;
    float dirX = 0;
    float dirZ = 0;
    float width = 0;
    float height = 0;
    float rise = 0; // the end's ramp grade
    int32_t bridge = 0;
    int32_t zone = -1;
    uint16_t mark = 0;
    float stubLength = 0; // metres of straight road its spur may run before turning
    uint8_t eligible = 0;
    uint8_t endKind = 0; // the cell class where the end meets its island's edge
    float reach = 0;     // metres

    bool operator==(const BridgeFoot&) const = default;
};

// An expressway route across an island: a link between two of the title's bridge ends
// (fromEnd, toEnd: indexes into bridgeFeet), or a spur from one end to a road, its target a
// design line when 0 or more, route j when -j-2, -1 none. Points are x, z pairs in metres.
struct ExpresswayLink {
    std::vector<float> points;
    int32_t fromEnd = -1;
    int32_t toEnd = -1;
    int32_t island = 0;
    int32_t targetLine = -1;
    uint8_t spur = 0;
    uint8_t direct = 0; // its shape was made, not searched (and every link under buildings)
    float length = 0;   // metres
    float turnDegrees = 0;
    float targetAlong = 0;           // a spur's metres along its target
    std::vector<float> underStretch; // from, to pairs of metres along it that run underground
    float tunnelDepth = 0;
    int32_t orientation = 0; // of its trumpet: +1, -1, 0 none

    bool operator==(const ExpresswayLink&) const = default;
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

// The product of one city design. A plan cell is `cell` metres square, cell (c, r) starting at
// originX + c * cell, originZ + r * cell; grids of one value a plan cell hold columns * rows
// values row by row. The coarse grid groups cellMultiple x cellMultiple plan cells into cells
// of gridCell metres, gridColumns * gridRows values row by row. Positions are metres unless
// a member says otherwise.
struct CityPlan {
    float originX = 0;
    float originZ = 0;
    float cell = 6.5f;
    uint32_t columns = 0;
    uint32_t rows = 0;
    int32_t cityColumnMin = 0; // the kept rectangle of terrain cells, inclusive
    int32_t cityRowMin = 0;
    int32_t cityColumnMax = -1;
    int32_t cityRowMax = -1;
    std::vector<uint8_t> cellClass;    // a PlanCell value a cell
    std::vector<uint8_t> levelIndex;   // 1-based index of the cell's base level, 0 none
    std::vector<uint8_t> turnMask;     // cells whose coarse cell takes a further grid turn
    std::vector<uint8_t> downtownMask; // non-zero on a downtown island
    std::vector<float> downtownDepth;  // a coarse cell: depth into its downtown island, 0..1
    std::vector<uint8_t> quietMask;    // non-zero on a quiet island
    std::vector<float> plazas;         // five a plaza: x0, z0, x1, z1, corner radius
    // The title's set pieces replaced by blocks: each cell's block area (1..N, 0 none), its
    // depth into the area (0..1) and each area's tallest piece drawn, metres.
    std::vector<uint16_t> setPieceBlockId;
    std::vector<float> setPieceBlockDepth;
    std::vector<float> setPieceBlockHeight;
    std::vector<uint16_t> groundMarks; // non-zero where a designed building stands
    std::vector<float> stadiumSites;   // three a candidate: x, z and the ground's height (map units)
    std::vector<StadiumSite> stadiums;
    std::vector<std::vector<float>> pavedLines; // x, z pairs painted as pavement (the park paths)
    float parkPathKm = 0;
    uint32_t gridColumns = 0;
    uint32_t gridRows = 0;
    float gridCell = 26.0f;
    std::vector<float> gridAngle;      // a coarse cell: street-grid angle, radians
    std::vector<float> gridConfidence; // a coarse cell: how strongly the angle holds, 0..1
    std::vector<float> downtown;       // a coarse cell: downtown intensity, 0..1
    std::vector<StreetLine> streets;   // in the order they were added
    std::vector<StreetEnd> openFeet;   // street ends left for later steps (streetEnds)
    std::vector<float> looseEnds;      // three an end: x, z and the street's kind
    std::vector<DesignLine> designLines;
    MotorwayTrace motorwayTrace;
    std::vector<InterchangeRamp> trumpetRamps;
    std::vector<StreetBridge> streetBridges;
    uint32_t interchangeCount = 0;
    std::vector<CitySlipRoad> slipRoads;
    std::vector<LineCrossing> lineCrossings; // the expressways' crossings the interchanges examined
    CrossingTally crossingTally;
    float motorwayHalfWidth = 0;
    std::vector<BridgeFoot> bridgeFeet;
    std::vector<int32_t> zones; // the island (zone) of each cell, 0 none
    uint32_t zoneCount = 0;
    std::vector<ExpresswayLink> expresswayRoutes;
    std::vector<PlanBuilding> buildings;
    BuildingCounts buildingCounts;
    std::array<float, 3> densityThresholds = {1, 1, 1}; // the densest, dense and middle classes' least density
    uint32_t streetTrees = 0;
    uint32_t plotTrees = 0;
    std::vector<float> roadsidePoints; // x, z and a value from 3 to 4.8 a point
    std::vector<CityCell> cityCells;
    std::vector<int32_t> cityCellIndex; // a terrain cell: its city cell, -1 none
    uint32_t groundRes = 128;
    std::vector<uint8_t> groundSlices;
    float pavedLevel = 1.0f; // downtown values at which a town texel is paved or half paved
    float halfPavedLevel = 1.0f;
    float thirdLevel = 1.0f;
    CityDesignStats stats;

    bool operator==(const CityPlan&) const = default;
};

} // namespace qv
