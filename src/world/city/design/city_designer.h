#pragma once
// The working state of one city design: the ground queries the design reads, the plan it
// writes, its spatial indexes and the lists its steps share. design_note.md says how the
// designer's names map on to the two ways the design is described.

#include "world/city/plan/city_design_params.h"
#include "world/city/plan/city_plan.h"
#include "world/city/plan/plan_cell.h"
#include "world/city/plan/point_grid.h"
#include "world/city/plan/segment_grid.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct TerrainSet;
struct TerrainKind;
struct TerrainQuad;
struct CitySet;

// The settings of one street-laying pass (kind 0 arterial, 3 collector, 4 local).
struct StreetPass {
    uint8_t kind = 4;
    float spacingDense = 0;
    float spacingSparse = 0;
    float aspectDense = 1;
    float aspectSparse = 1;
    float width = 0;
    float minLength = 0;
};

// The three street passes in the order they are laid, arterials, collectors and local
// streets, filled from the design's parameters.
[[nodiscard]] std::array<StreetPass, 3> streetPasses(const CityDesignParams& params);

// A segment of the motorway's design lines in metres; line is the design line's index.
struct MotorwaySegment {
    float x0 = 0;
    float z0 = 0;
    float x1 = 0;
    float z1 = 0;
    float line = 0;
    float along = 0; // metres along the line at (x0, z0)
};

// An interchange of the motorway with the streets.
struct Interchange {
    uint32_t line = 0;
    float along = 0;
    float x = 0;
    float z = 0;
    float halfLength = 0; // its reach along the line either side
};

// A street crossing a design line: the street and metres along it, the line and metres along
// it, the point, the street's unit direction there and the absolute sine of the angle.
struct MotorwayCrossing {
    uint32_t street = 0;
    float streetAlong = 0;
    int32_t line = 0;
    float lineAlong = 0;
    float x = 0;
    float z = 0;
    float dirX = 0;
    float dirZ = 0;
    float sine = 0;
};

// The nearest motorway point found: distance starts as the caller's limit.
struct MotorwayPoint {
    float distance = 0;
    float dirX = 0;
    float dirZ = 0;
    int32_t line = -1;
    float along = 0;
    bool found = false;
};

// The first motorway segment a ray meets: distance starts as the ray's length.
struct MotorwayHit {
    float distance = 0;
    int32_t line = -1;
};

// An oriented rectangle in metres: centre, half length along the unit direction, half width.
struct PlanRect {
    float cx = 0;
    float cz = 0;
    float halfLength = 0;
    float halfWidth = 0;
    float dirX = 1;
    float dirZ = 0;
};

// A segment in metres with a radius: the points within it.
struct PlanCapsule {
    float x0 = 0;
    float z0 = 0;
    float x1 = 0;
    float z1 = 0;
    float radius = 0;
};

// A map cell of one of the title's bridges (the bridge foot a water crossing is measured from).
struct TitleBridgeCell {
    float x = 0; // the cell's centre, map units
    float z = 0;
    float deckTop = 0;    // the higher end of its highest deck that is no motorway's, map units up
    float waterLevel = 0; // map units up
    float dirX = 1;       // the deck's unit direction
    float dirZ = 0;
    float halfWidth = 0; // the deck's, map units
    int32_t column = 0;
    int32_t row = 0;
    uint32_t code = 0; // the cell's kind code
};

// One of the title's towers or blocks (or a footprint mesh), in metres.
struct TitleTower {
    float x = 0;
    float z = 0;
    float halfAlong = 0;
    float halfAcross = 0;
    float dirX = 1;
    float dirZ = 0;
    float height = 0;
    uint8_t fromMesh = 0; // 0 from a building line, 1 from a footprint mesh
};

// One of the title's street decks, in metres.
struct TitleStreet {
    float x0 = 0;
    float z0 = 0;
    float x1 = 0;
    float z1 = 0;
    float width = 0;
};

// The low end of one of the title's ramps, in metres, with its outward direction.
struct RampFoot {
    float x = 0;
    float z = 0;
    float dirX = 0;
    float dirZ = 0;
    float width = 0;
};

// An expressway line's profile, a value a point: the road's surface at grade (metres up),
// how far it stands over the smoothed ground, and the level byte before any tunnel.
struct LinkProfile {
    std::vector<float> surface;
    std::vector<float> raise;
    std::vector<uint8_t> kinds;

    bool operator==(const LinkProfile&) const = default;
};

// The places where the designer's driver checks whether to stop: after the plan's cells, the
// grid and downtown fields, the sites and boundary streets, the major street passes with the
// interchanges and stadium roads, the street network's statistics, the buildings and the trees
// with the park paths.
enum class DesignStep : uint8_t { layout, zoning, sites, majorStreets, network, buildings, greenery };

struct CityDesigner {
    // One of the title's raised street pieces, in metres, its ends' heights above its kind's
    // base.
    struct TitleDeck {
        float x0 = 0;
        float z0 = 0;
        float x1 = 0;
        float z1 = 0;
        float h0 = 0;
        float h1 = 0;
        float width = 0;
        uint8_t bridge = 0; // its kind is one of the title's bridges
    };

    // The ground queries, points in metres; an empty one is not available.
    std::function<float(float, float)> edgeFirst; // the city edge field's channels, 0..1
    std::function<float(float, float)> edgeSecond;
    std::function<float(float, float)> groundHeight; // metres
    std::function<bool(float, float)> isWater;       // off the cover map or on water (offGround)
    const std::atomic<bool>* cancel = nullptr;       // steps stop when it reads true
    // Called by the driver at each of its checks, before it reads the error and the cancel
    // flag: a caller may watch the design's progress there, or stop it.
    std::function<void(DesignStep)> afterStep;
    unsigned threads = 0; // the most worker threads a step fans out over; 0 the machine's count
    std::string error;    // empty while no step has failed
    const TerrainSet* terrain = nullptr;
    CitySet* city = nullptr;
    CityDesignParams* params = nullptr;
    CityPlan* plan = nullptr;   // set by the driver
    float units = 0.2028f;      // metres a map unit (metresPerUnit)
    int32_t terrainColumn0 = 0; // the terrain cell of the plan's first cell
    int32_t terrainRow0 = 0;
    PointGrid lineSamples;        // street samples every 6 m: direction, line, metres along
    SegmentGrid lineSegments;     // street segments: line, segment
    std::vector<float> clearance; // a plan cell: metres to the nearest blocked cell (cellDistance)
    SegmentGrid motorwayGrid;     // motorway segments: line, index in motorwaySegments
    std::vector<MotorwaySegment> motorwaySegments;
    bool corridorsOpen = false;                    // while set, corridor cells are ground streets may take
    std::vector<std::vector<float>> motorwayAlong; // a design line: metres from its start at each point
    // A design line: stretches (from, to metres along) raised round suspension spans, where no
    // interchange may stand (lineKeepOut).
    std::vector<std::vector<std::pair<float, float>>> raisedStretches;
    std::vector<Interchange> interchanges;
    std::vector<TitleBridgeCell> titleBridges; // the map's cells of the title's bridges, rows then columns
    std::vector<TitleDeck> titleDecks;
    std::vector<TitleStreet> titleStreets; // the title's decks, the motorway's among them
    std::vector<RampFoot> rampFeet;
    std::vector<TitleTower> towers;
    // Per expressway route: its design line (-1 none), its profile and its kilometres in tunnel.
    std::vector<int32_t> linkLine;
    std::vector<LinkProfile> linkProfiles;
    std::vector<float> linkTunnelKm;
    std::vector<uint8_t> worksReach; // a coarse cell: 1 within the works' reach (the building step's)
    std::vector<float> gridCos4;     // a coarse cell: cos and sin of four times the grid angle
    std::vector<float> gridSin4;
    uint32_t facesOffTexture = 0; // faces the bridge colours passed over: their page or palette lies outside
    uint8_t layingKind = 4;       // the kind of street being laid (passKind)
    const StreetPass* layingParams = nullptr;
    float traceGrace = 0; // metres a trace runs before the spacing test: only while tracing from a ramp foot

    CityDesigner(const TerrainSet* terrain, CitySet* city, CityDesignParams* params);
    CityDesigner(const CityDesigner&) = delete;
    CityDesigner& operator=(const CityDesigner&) = delete;

    // The worker threads a step may fan out over: `threads`, or the machine's count when 0.
    [[nodiscard]] unsigned workerThreads() const;

    // The indexes.
    // Adds a street to the plan and to both street indexes; an arterial wider than a collector
    // that lies mostly on quiet islands is narrowed to a collector's width first.
    void addLine(StreetLine line);
    // Rebuilds the motorway index whole from the plan's design lines.
    void indexMotorway();

    // Queries on the street indexes. A standing street is one whose live flag is set.
    [[nodiscard]] bool parallelSampleNear(float x, float z, float dirX, float dirZ, float r, int64_t except,
                                          float rSame2, float rOther2) const;
    [[nodiscard]] bool parallelStreetNear(float x, float z, float dirX, float dirZ, float radius, int64_t except) const;
    // Clear `clear` when the point lies within half a standing street's width plus the margin.
    void clearOfLines(float px, float pz, int64_t except, float margin, const SearchBox& box, bool& clear) const;
    // The same with each kind's own clearance added.
    void clearOfLinesByKind(float px, float pz, float margin, const SearchBox& box, bool& clear) const;
    void nearestMotorwayPoint(float px, float pz, const SearchBox& box, MotorwayPoint& best) const;
    // (t * scale + offset, line) for every standing street that P-Q crosses, once for every cell
    // of the box that lists the crossed segment.
    void lineCrossings(float px, float pz, float qx, float qz, int64_t except, float scale, float offset,
                       const SearchBox& box, std::vector<std::pair<float, uint32_t>>& out) const;
    void firstLineCrossing(float ox, float oz, float dirX, float dirZ, float length, int64_t except,
                           const SearchBox& box, float& best) const;
    void nearestMidLinePoint(float px, float pz, const SearchBox& box, float& best, float& outX, float& outZ) const;
    void firstMotorwayHit(float ox, float oz, float dirX, float dirZ, float length, const SearchBox& box,
                          MotorwayHit& best) const;
    // Whether both ends and the middle of the segment lie within the motorway's half width
    // plus 20 m of a motorway segment.
    [[nodiscard]] bool alongMotorway(float x0, float z0, float x1, float z1) const;
    // Whether the point at t along segment k of a street lies more than margin from its ends
    // (always for a street without ends).
    [[nodiscard]] bool lineEndClear(uint32_t line, uint32_t k, float t, float margin) const;

    // Queries on the plan's design lines, points in map units: the metres along the nearest
    // point of the line and the side (+1 left of its direction or on it, -1 right), and the
    // height there (0 for a line without segments).
    struct LinePlace {
        float along = 0;
        float side = 1;
    };
    [[nodiscard]] LinePlace projectOntoLine(uint32_t line, float x, float z) const;
    [[nodiscard]] float lineHeightAt(uint32_t line, float x, float z) const;
    // The highest level byte of a design line's points within along - half - 30 m to along +
    // half + 30 m; 0 for a line that is not indexed or whose levels do not match its points.
    [[nodiscard]] uint8_t highestLevelNear(int32_t line, float along, float half) const;

    // The city kind (index into the city's kinds) of a terrain cell, -1 off the map, for kind
    // number 0, or for a kind the city does not name.
    [[nodiscard]] int32_t cityKindAt(int32_t column, int32_t row) const;

    // Point queries on the plan's cells.
    [[nodiscard]] PlanCell cellClassAt(float x, float z) const;
    [[nodiscard]] int32_t zoneAt(float x, float z) const;
    // Metres from the plan cell under the point to the nearest blocked cell; 0 off the grid.
    [[nodiscard]] float clearanceAt(float x, float z) const;
    // The isWater query's answer when there is one, else whether the cell is water (waterAt).
    [[nodiscard]] bool offGroundAt(float x, float z) const;

    // The title's bridge colours: the area-weighted mean colour of a tile kind's textured
    // faces, all of them, those rising more than 10 m above the reference height (map units,
    // up) and the rest. False, with the colour untouched, when no face gave a colour.
    [[nodiscard]] bool tileColour(const TerrainKind& kind, std::array<float, 3>& colour);
    [[nodiscard]] bool tallFaceColour(const TerrainKind& kind, float reference, std::array<float, 3>& colour);
    [[nodiscard]] bool lowFaceColour(const TerrainKind& kind, float reference, std::array<float, 3>& colour);
    [[nodiscard]] bool tallFace(const TerrainQuad& face, const TerrainKind& kind, float reference) const;

    // Places the plan's grid over the city's part of the terrain map, gives every plan cell its
    // class and level from the title's kinds and the city's ground layers, and gathers the
    // title's decks, ramp feet and towers. The plan is left as it was when no terrain cell
    // belongs to the city.
    void classifyCells();

    // The motorway: its design lines traced from the title's decks of a motorway width, its
    // half width from their widths, lines joined over the plan file's suspension bridges,
    // resampled every 25 m, indexed and profiled. Nothing when the city lists no motorway
    // width.
    void motorwayPhase();
    // Lists the map's cells where the title bridges water, with its deck's top and the water.
    void collectTitleBridges();
    // Gives every design line its heights: the ground or the title's levels, smoothed and
    // lifted, ramps to its suspension spans, and the title's deck height where it crosses
    // water near one of the title's bridges; marks each point's level, lists the crossings and
    // the stretches raised round the spans.
    void profileMotorway();

    // Joins the title's decks into bridges, lists the feet of those that come down on two
    // ends, labels the plan's islands into its zones and gives each foot the island it lands on.
    void bridgesAndIslands();
    // The route step: measures every foot's stub, prices each zone's window from its feet on up
    // to `threads` threads (the outcome does not depend on how many), joins feet by direct
    // links where they face or meet square and by searched routes elsewhere, then lays spurs
    // from the feet left over, cheapest first, into the plan's expresswayRoutes.
    void designExpresswayLinks(unsigned threads);
    // Smooths a metre path in place: pulls it straight wherever `clear` metres of clearance
    // allow (holding its last point when keepEnd), then rounds its corners with the widest
    // arcs that keep that clearance.
    void smoothLink(std::vector<float>& path, float clear, bool keepEnd) const;
    // Turns every expressway route into a design line with its heights: over the ground,
    // climbing over the road a spur crosses, meeting its bridge feet and going under where the
    // plan file says; builds the spurs' trumpets, reserves the cells and counts what it built.
    void buildExpressways();
    // Splits a route's line at a distance along it (metres), its profile with it; nothing within
    // 0.5 m of a point or past the line's end.
    void insertLinePoint(size_t route, float along);
    // The route's line heights and level bytes again from its profile and its underground
    // stretches: tunnels at their depth, cuts on the climbs to them.
    void reprofileLink(size_t route);
    // Moves tunnel portals that a standing street would run into: a tunnel's end on past the
    // street, its start back before it, where the line has room to climb back to grade; then
    // reprofiles the moved lines and gives the ground over their tunnels back to the city.
    void clearTunnelPortals();
    // The street grid's coarse fields: its angle and how firmly it holds, from the edges of
    // water, parks and landmarks, the title's towers and streets and a slow noise; then the
    // downtown field from the tall towers. gridAngleAt blends the angle at a point (0 on a
    // coarse grid narrower than two cells either way).
    void orientStreetGrid();
    void buildDowntownField();
    [[nodiscard]] float gridAngleAt(float x, float z) const;
    // The plan's downtown value under a point, 1 on a downtown island (densityAt).
    [[nodiscard]] float densityAt(float x, float z) const;

    // Draws the title's set pieces marked for replacement into height grids: stadium pieces of
    // 4 ha or more become stadium candidates, block pieces grow into numbered block areas.
    void replaceSetPieces();
    // Opens a plaza of land and park cells round every tower of the title the plan file names.
    void plazasRoundTowers();
    // Turns the stadium candidates into stadiums facing the street grid, with their car-park
    // rows, and marks their sites built.
    void placeStadiums();
    // Lays each stadium's ring road and the four access roads out along its axes.
    void layStadiumSites();

    // Quays along the water, edge streets round large parks and the title's ground, and the ring
    // street along the city's edge, each at its distance from the region.
    void layOffsetStreets();
    // Two rays along the street grid's axes from the deepest point of every large region of
    // open land; sets the plan's count of them.
    void townSeeds(std::vector<float>& rays);

    // Crossings of the streets with the design lines.
    void motorwayCrossings(std::vector<MotorwayCrossing>& out, bool arterialsOnly) const;
    // A design line's level byte at metres along it (0 for a line without matching levels).
    [[nodiscard]] uint8_t levelAt(int32_t line, float along) const;
    // (metres along the street, other street) for every standing street it crosses, by along.
    void streetCrossings(uint32_t street, std::vector<std::pair<float, uint32_t>>& out) const;
    // Removes metres from..to of a street: the stumps left keep the street's index (the first)
    // and a new street (the second); a stump shorter than 25 m is dropped.
    void cutStreet(uint32_t street, float from, float to);

    // One street-laying pass: streamlines of the street grid from seeds along the standing
    // streets and over the land, each kept at its spacing from the streets laid.
    void layStreetPass(const StreetPass& pass);
    // Joins every ramp foot of the title to the street land by an arterial of its own.
    void meetRampFeet();
    // Traces a street from a point along the street grid until a stop rule holds, appending
    // its points (not the start).
    void traceStreet(float x, float z, float dirX, float dirZ, std::vector<float>& points) const;
    void seedsAlongStreet(const StreetLine& street, std::vector<float>& seeds) const;
    [[nodiscard]] float spacingAt(float x, float z, float dirX, float dirZ) const;
    [[nodiscard]] bool inWideBlockCell(float x, float z) const;
    // Joins streets to the design lines by diamonds (half diamonds near an expressway's end);
    // pass 1 gives an island with none one more from its collectors.
    void placeInterchanges(uint8_t pass);
    // Up to two slip roads at grade from an expressway into an island no interchange serves.
    void layIslandSlipRoads();
    // Rebuilds the street segment index whole from the live streets, keeping its buckets.
    void indexStreetSegments();
    // Carries every free street end on to the street it faces, then cuts every street back to
    // the stretch between its outer connections and drops those that connect to fewer than two.
    void tidyStreetEnds();
    // The first half of that: every free end that is neither anchored nor cut carried on to the
    // street it faces within half its width and 30 m, ending 1 m past it (on the index as built).
    void extendStreetEnds();
    // Settles every place a street meets a design line at grade: a street bridge or a cut, the
    // side streets rising with a bridge's approaches or cut off them, and the height profiles
    // of the bridges and their side ramps.
    void bridgeStreetsOverMotorway();
    // Joins every ramp foot no street serves to the street network by an arterial: the least
    // costly path over the plan's cells within 1600 m, smoothed and ending 1 m past the street
    // it meets.
    void linkRampFeet();
    // Roads of the country kind from the open arterial ends facing open land, across the terrain
    // map away from the town to a far target or on to an earlier country road; a joined road
    // long enough becomes a road of the motorway's kind.
    void layCountryRoads();
    // Whether a live street passes near enough to a point to serve a ramp foot there.
    [[nodiscard]] bool footServed(float x, float z) const;
    // Zeroes the bytes of a plan-sized mask whose cell centres lie within the radius of a segment.
    void clearCapsule(float x0, float z0, float x1, float z1, float radius, std::vector<uint8_t>& mask) const;
    // Which ramp feet the finished network serves, the live streets and kilometres of each kind,
    // the junctions, the street ends that meet nothing and the town blocks, into the plan.
    void networkStatistics();
    // Fills the street land with buildings plot by plot along both sides of every live street,
    // counts them and groups them into plots per terrain cell (the plan's city cells).
    void placeBuildings();
    // The building class the density, the meadow and the zoning give a point: 0 densest, 1
    // dense, 2 middle, 3 thin, 4 the works (after placeBuildings has set the thresholds).
    [[nodiscard]] uint8_t densityClassAt(float x, float z) const;
    // Lists the buildings under the plots of their terrain cells (none on a pier or a bridge)
    // and gives a plot to every other cell of the city's box, its own ground on a park.
    void groupIntoPlots();

    // Street trees along both sides of most streets and a few trees on the plots of low-rise
    // buildings, then every tree handed to the plot of its terrain cell.
    void plantTrees();

    // The ground slices of every city cell: the ground classes painted from the cells, plazas,
    // stadiums, lots, streets, buildings and park paths, and the sky each point sees past the
    // buildings, on up to 24 threads twice over.
    void bakeGroundSlices();
    // Whether the point lies on a downtown island; 1 there or where a designed building stands,
    // else the coarse downtown field under the point.
    [[nodiscard]] bool inDowntown(float x, float z) const;
    [[nodiscard]] float downtownAt(float x, float z) const;

    // Footpaths through every large park: a wobbling loop round its middle and up to four curved
    // spokes to its centre, each clipped to the park's own cells.
    void layParkPaths();

    // Whether the motorway near a point crosses water or a suspension span within 30 m of it
    // along the line: such a corridor cell parts the islands on its banks.
    [[nodiscard]] bool overMotorwayCrossing(float x, float z) const;

    // The title's bridge at a bridge cell, measured into a water crossing: its girder's depth,
    // its length in bridge cells either way (64 at most each), the pylons of the cell past its
    // far end and its colours. The caller sets the crossing's start and end.
    WaterCrossing& measureTitleBridge(WaterCrossing& out, const TitleBridgeCell& cell);

    // Stamps of the plan's cells: each changes the classes inside its shape by its own rule.
    void rectCorridorToBuilt(const PlanRect& rect, CityPlan& target) const;
    void rectDeckPiece(const PlanRect& rect, bool raised, CityPlan& target) const;
    void rectLandToPier(const PlanRect& rect, CityPlan& target) const;
    void rectBuilt(const PlanRect& rect, CityPlan& target) const;
    void rectCorridor(const PlanRect& rect, CityPlan& target) const;
    // The motorway's corridor along a segment: `blocked` tells where the title's own structure
    // stands too high for it; water the isWater query calls dry becomes corridor and counts.
    void capsuleCorridor(const PlanCapsule& capsule, CityPlan& target, const std::function<bool(float, float)>& blocked,
                         uint32_t& counter) const;
    void capsuleCorridorMargin(const PlanCapsule& capsule, CityPlan& target,
                               const std::function<bool(float, float)>& blocked) const;
    void capsuleRamp(const PlanCapsule& capsule, CityPlan& target) const;
    void capsuleLineCorridor(const PlanCapsule& capsule, CityPlan& target) const;
    // Cells of land or park inside the polygon (x, z pairs, the even-odd rule) become ramp.
    void polygonRamp(const std::vector<float>& polygon, CityPlan& target) const;
    void markRampCells(const PlanCapsule& capsule);
    void reserveCorridor(const PlanCapsule& capsule);
    // Corridor cells become land again unless another design line's motorway lies near.
    void releaseCorridor(const PlanCapsule& capsule, uint32_t line, float halfWidth);
    // Raises every cell of the rectangle in a float grid of the plan's size to the value.
    void stampRectMax(const PlanRect& rect, std::vector<float>& grid, float value) const;
};

// Whether the title's own structure stands too high at a point for the motorway's corridor:
// inside a kept tower, or under a face of the cell's tile kind that rises above the kind's
// base by more than 1.5 m (25 m on a cell that carries the title's motorway deck).
struct CorridorCheck {
    const CityDesigner& designer;
    std::vector<TitleTower> towers; // the towers kept near the motorway

    [[nodiscard]] bool blocked(float x, float z) const;
};

// Raises the cells of a triangle in a float grid of the plan's size to a value.
struct TriangleStamp {
    const CityPlan& plan;
    std::vector<float>& grid;

    void stamp(float x0, float z0, float x1, float z1, float x2, float z2, float value) const;
};

// A ray over the street segments that narrows `best` to where it first meets a standing
// street's body or end caps (each street widened by its kind's clearance); 0 when it starts
// inside one. Visit it with the ids of lineSegments.
struct StreetRay {
    const CityDesigner& designer;
    float px = 0;
    float pz = 0;
    float dirX = 0;
    float dirZ = 0;
    float best = 0;

    bool operator()(uint32_t id);
};

// The search window of one ramp foot's link, reused from foot to foot: size x size plan cells
// from (firstColumn, firstRow), each with its cost, the cell it was reached from (-1 none) and
// whether it lies on a street the link may end on.
struct LinkSearch {
    const CityDesigner& designer;
    int32_t size = 0;
    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    float footWidth = 0;
    std::vector<float> cost;
    std::vector<int32_t> previous;
    std::vector<uint8_t> target;

    // Marks the window cells along a street segment of the index (a standing street that is
    // no country road or motorway), away from the street's open ends.
    void markTargets(uint32_t id);
};

// Finds where two streets cross near a point, reusing its list between questions.
struct CrossingFinder {
    const CityDesigner& designer;
    std::vector<std::pair<float, uint32_t>> crossings;

    // Whether the street crosses the other within 12 m of (x, z); along: metres along the
    // street to the nearest such crossing.
    [[nodiscard]] bool crossingNear(uint32_t street, uint32_t other, float x, float z, float& along);
};

// The clearance a standing street of a kind keeps round its half width.
float streetKindClearance(uint8_t kind);

} // namespace qv
