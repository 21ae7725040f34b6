#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/classify_steps.h"
#include "world/grid/grid_ops.h"
#include "world/grid/parallel_for.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qv {
namespace {

// Ground codes of the city's ground layers that decide a cell's class.
constexpr uint8_t kGroundGreen = 4;
constexpr uint8_t kGroundWater = 5;
constexpr uint8_t kGroundTitle = 6;
constexpr uint8_t kGroundPlain = 2; // what a cell without a readable ground layer counts as

// Bases closer than this (metres) share one level.
constexpr float kLevelTolerance = 2.5f;
// Title decks shorter than this (metres) are passed over.
constexpr float kShortestDeck = 1.0f;
// How far from a ramp foot already listed (metres) another is not listed.
constexpr float kRampFootSpacing = 25.0f;

// The kept rectangle of terrain cells, inclusive.
struct TerrainRect {
    int32_t x0 = 0;
    int32_t z0 = 0;
    int32_t x1 = 0;
    int32_t z1 = 0;

    [[nodiscard]] bool holds(int32_t column, int32_t row) const
    {
        return column >= x0 && column <= x1 && row >= z0 && row <= z1;
    }
};

// The city kind of a terrain cell, or null when the city names none there.
const CityKind* cityKindOf(const CityDesigner& d, int32_t column, int32_t row)
{
    const int32_t index = d.cityKindAt(column, row);
    if (index < 0 || size_t(index) >= d.city->kinds.size())
        return nullptr;
    return &d.city->kinds[size_t(index)];
}

// The city's part of the terrain map, widened by the margin: the smoothed share of city cells
// must reach the threshold. False when no cell qualifies.
bool findCityExtent(const CityDesigner& d, TerrainRect& rect)
{
    const TerrainSet& terrain = *d.terrain;
    const uint32_t w = terrain.grid_width, h = terrain.grid_height;
    std::vector<float> cityness(size_t(w) * h, 0.0f);
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c)
            cityness[size_t(r) * w + c] = cityKindOf(d, int32_t(c), int32_t(r)) != nullptr ? 1.0f : 0.0f;
    smoothGrid(cityness, w, h, d.params->citySmoothCells);

    bool any = false;
    int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c) {
            if (d.cityKindAt(int32_t(c), int32_t(r)) < 0 || cityness[size_t(r) * w + c] < d.params->cityThreshold)
                continue;
            if (!any) {
                c0 = c1 = int32_t(c);
                r0 = r1 = int32_t(r);
                any = true;
            }
            c0 = std::min(c0, int32_t(c));
            c1 = std::max(c1, int32_t(c));
            r0 = std::min(r0, int32_t(r));
            r1 = std::max(r1, int32_t(r));
        }
    if (!any)
        return false;
    const int32_t m = int32_t(d.params->cityMarginCells);
    rect.x0 = std::max(0, c0 - m);
    rect.z0 = std::max(0, r0 - m);
    rect.x1 = std::min(int32_t(w) - 1, c1 + m);
    rect.z1 = std::min(int32_t(h) - 1, r1 + m);
    return true;
}

// Sizes the plan's grid two terrain cells beyond the kept rectangle on every side.
void placePlanGrid(CityDesigner& d, const TerrainRect& rect)
{
    CityPlan& plan = *d.plan;
    const TerrainSet& terrain = *d.terrain;
    plan.cityColumnMin = rect.x0;
    plan.cityRowMin = rect.z0;
    plan.cityColumnMax = rect.x1;
    plan.cityRowMax = rect.z1;
    d.terrainColumn0 = rect.x0 - 2;
    d.terrainRow0 = rect.z0 - 2;
    const uint32_t s = d.params->cellsPerTerrainCell;
    plan.columns = s * uint32_t(rect.x1 - rect.x0 + 5);
    plan.rows = s * uint32_t(rect.z1 - rect.z0 + 5);
    plan.cell = terrain.cell * d.units / float(s);
    plan.originX = float(terrain.origin_x + d.terrainColumn0) * terrain.cell * d.units;
    plan.originZ = float(terrain.origin_z + d.terrainRow0) * terrain.cell * d.units;
    plan.cellClass.assign(size_t(plan.columns) * plan.rows, 0);
    plan.levelIndex.assign(size_t(plan.columns) * plan.rows, 0);
}

// The class of a terrain cell the city does not cover: water off the map, for a kind the
// terrain does not list, or when most of its kind's faces are water; else outside.
PlanCell classOutsideCity(const TerrainSet& terrain, int32_t column, int32_t row)
{
    if (column < 0 || row < 0 || uint32_t(column) >= terrain.grid_width || uint32_t(row) >= terrain.grid_height ||
        terrain.map.size() < size_t(terrain.grid_width) * terrain.grid_height)
        return PlanCell::water;
    const uint32_t number = terrain.mapKind(uint32_t(column), uint32_t(row));
    if (number == 0 || number > terrain.kinds.size())
        return PlanCell::water;
    const TerrainKind& kind = terrain.kinds[number - 1];
    const size_t wet = size_t(std::count_if(kind.quads.begin(), kind.quads.end(),
                                            [](const TerrainQuad& q) { return q.cover == kCoverWater; }));
    return wet * 2 > kind.quads.size() ? PlanCell::water : PlanCell::outside;
}

// The 1-based place of the base (map units) in the list of levels, appending it when no
// listed level lies within the tolerance; places past 255 read 255.
uint8_t levelOf(std::vector<float>& levels, float base, float units)
{
    size_t place = 0;
    while (place < levels.size() && std::fabs(levels[place] - base) * units >= kLevelTolerance)
        ++place;
    if (place == levels.size())
        levels.push_back(base);
    return uint8_t(std::min<size_t>(place + 1, 255));
}

// The ground code of texel (a, b) of a plan cell's terrain cell, from the ground layer of city
// kind k; a layer that reaches past the city's layers reads as plain ground.
uint8_t groundCode(const CitySet& city, size_t k, uint32_t a, uint32_t b, uint32_t s)
{
    const uint32_t res = city.ground_res;
    if (city.rasters.empty() || res == 0)
        return kGroundPlain;
    const uint64_t layer = uint64_t(res) * res;
    const uint64_t start = uint64_t(k) * layer * 2;
    if (start + layer > city.rasters.size())
        return kGroundPlain;
    const auto texel = [&](uint32_t i) {
        return std::min(uint32_t((float(i) + 0.5f) / float(s) * float(res)), res - 1);
    };
    return city.rasters[size_t(start + uint64_t(texel(b)) * res + texel(a))];
}

// Gives every plan cell its class and level, and marks the green ground of the city's land.
void classifyPlanCells(CityDesigner& d, const TerrainRect& rect, std::vector<uint8_t>& green)
{
    CityPlan& plan = *d.plan;
    const CitySet& city = *d.city;
    const uint32_t s = d.params->cellsPerTerrainCell;
    std::vector<float> levels;
    for (int32_t tr = d.terrainRow0; tr <= d.terrainRow0 + (rect.z1 - rect.z0 + 4); ++tr)
        for (int32_t tc = d.terrainColumn0; tc <= d.terrainColumn0 + (rect.x1 - rect.x0 + 4); ++tc) {
            const size_t firstColumn = size_t(tc - d.terrainColumn0) * s, firstRow = size_t(tr - d.terrainRow0) * s;
            const auto at = [&](uint32_t a, uint32_t b) { return (firstRow + b) * plan.columns + firstColumn + a; };
            const CityKind* kind = rect.holds(tc, tr) ? cityKindOf(d, tc, tr) : nullptr;
            if (kind == nullptr) {
                const uint8_t cls = uint8_t(classOutsideCity(*d.terrain, tc, tr));
                for (uint32_t b = 0; b < s; ++b)
                    std::fill_n(plan.cellClass.begin() + ptrdiff_t(at(0, b)), s, cls);
                continue;
            }
            const uint8_t level = levelOf(levels, kind->base, d.units);
            const size_t k = size_t(kind - city.kinds.data());
            const bool replaced = kind->kindNumber < city.replaced.size() && city.replaced[kind->kindNumber] != 0;
            for (uint32_t b = 0; b < s; ++b)
                for (uint32_t a = 0; a < s; ++a) {
                    const size_t i = at(a, b);
                    plan.levelIndex[i] = level;
                    const uint8_t code = groundCode(city, k, a, b, s);
                    PlanCell cls = PlanCell::land;
                    if (code == kGroundWater)
                        cls = PlanCell::water;
                    else if (code == kGroundTitle)
                        cls = replaced ? PlanCell::land : PlanCell::titleGround;
                    else if (kind->landmark != 0)
                        cls = code == kGroundGreen ? PlanCell::park : PlanCell::landmark;
                    else if (kind->pier != 0)
                        cls = PlanCell::pier;
                    else if (code == kGroundGreen)
                        green[i] = 1;
                    plan.cellClass[i] = uint8_t(cls);
                }
        }
}

// Lists a ramp foot at (x, z) unless one already lies within the spacing.
void addRampFoot(std::vector<RampFoot>& feet, const RampFoot& foot)
{
    for (const RampFoot& f : feet)
        if (std::hypot(f.x - foot.x, f.z - foot.z) < kRampFootSpacing)
            return;
    feet.push_back(foot);
}

// The kind's raised street pieces: motorway decks listed as such, others stamped in pieces
// over the plan and listed as decks with their ramp feet. (tx, tz) is the cell's centre.
void gatherDecks(CityDesigner& d, const CityKind& kind, float tx, float tz)
{
    const CitySet& city = *d.city;
    const float u = d.units;
    const uint64_t end = std::min<uint64_t>(uint64_t(kind.firstRoad) + kind.roadCount, city.roads.size());
    for (uint64_t i = kind.firstRoad; i < end; ++i) {
        const CityRoad& road = city.roads[size_t(i)];
        if (road.deck == 0)
            continue;
        const float ax = (tx + road.x0) * u, az = (tz + road.z0) * u;
        const float bx = (tx + road.x1) * u, bz = (tz + road.z1) * u;
        const float length = std::hypot(bx - ax, bz - az);
        if (length < kShortestDeck)
            continue;
        if (isMotorwayWidth(city, road.width)) {
            d.titleStreets.push_back({ax, az, bx, bz, road.width});
            continue;
        }
        if (d.alongMotorway(ax, az, bx, bz))
            continue;
        // The title's y grows downward: a height above the base is base minus y.
        const float h0 = (kind.base - road.y0) * u, h1 = (kind.base - road.y1) * u;
        const float dx = (bx - ax) / length, dz = (bz - az) / length;
        const int32_t n = std::max(1, int32_t(length * 0.125f));
        for (int32_t p = 0; p < n; ++p) {
            const float t = float(2 * p + 1) / float(2 * n);
            const PlanRect piece{ax + (bx - ax) * t,
                                 az + (bz - az) * t,
                                 length * 0.5f / float(n) + 0.5f,
                                 road.width * 0.5f + 2.0f,
                                 dx,
                                 dz};
            d.rectDeckPiece(piece, h0 + (h1 - h0) * t >= d.params->raisedDeckHeight, *d.plan);
        }
        d.titleStreets.push_back({ax, az, bx, bz, road.width});
        d.titleDecks.push_back({ax, az, bx, bz, h0, h1, road.width, kind.bridge});
        const float low = d.params->rampFootMaxHeight;
        if (h0 <= low && h1 > h0 + 1.0f)
            addRampFoot(d.rampFeet, {ax, az, -dx, -dz, road.width});
        if (h1 <= low && h0 > h1 + 1.0f)
            addRampFoot(d.rampFeet, {bx, bz, dx, dz, road.width});
    }
}

// The kind's container yards become pier, its towers and blocks built ground listed as towers;
// a kind the plan replaces keeps none of its buildings.
void gatherBuildings(CityDesigner& d, const CityKind& kind, float tx, float tz)
{
    const CitySet& city = *d.city;
    if (kind.kindNumber < city.replaced.size() && city.replaced[kind.kindNumber] != 0)
        return;
    const float u = d.units, margin = d.params->towerMargin;
    const uint64_t end = std::min<uint64_t>(uint64_t(kind.firstBuilding) + kind.buildingCount, city.buildings.size());
    for (uint64_t i = kind.firstBuilding; i < end; ++i) {
        const CityBuilding& b = city.buildings[size_t(i)];
        if (b.style >= city.styles.size())
            continue;
        const uint8_t arch = city.styles[b.style].arch;
        const float cx = (tx + b.x) * u, cz = (tz + b.z) * u;
        if (arch == kArchContainers) {
            d.rectLandToPier({cx, cz, b.halfWidth * u + 6.0f, b.halfDepth * u + 6.0f, b.axisX, b.axisZ}, *d.plan);
        } else if ((arch == kArchTower || arch == kArchBlock) && b.height > 0) {
            d.rectBuilt({cx, cz, b.halfWidth * u + margin, b.halfDepth * u + margin, b.axisX, b.axisZ}, *d.plan);
            d.towers.push_back({cx, cz, b.halfWidth * u, b.halfDepth * u, b.axisX, b.axisZ, b.height * u, 0});
        }
    }
}

// The kind's footprint meshes become built ground, each listed as a tower by its bounding box.
void gatherMeshes(CityDesigner& d, const CityKind& kind, float tx, float tz)
{
    const CitySet& city = *d.city;
    const float u = d.units, margin = d.params->towerMargin;
    const uint64_t end = std::min<uint64_t>(uint64_t(kind.firstMesh) + kind.meshCount, city.meshes.size());
    for (uint64_t i = kind.firstMesh; i < end; ++i) {
        const CityMesh& mesh = city.meshes[size_t(i)];
        const uint64_t first = uint64_t(mesh.firstPoint) * 2, last = first + uint64_t(mesh.pointCount) * 2;
        if (mesh.pointCount == 0 || last > city.meshPoints.size())
            continue;
        float minX = city.meshPoints[first], maxX = minX, minZ = city.meshPoints[first + 1], maxZ = minZ;
        for (uint64_t p = first; p < last; p += 2) {
            minX = std::min(minX, city.meshPoints[p]);
            maxX = std::max(maxX, city.meshPoints[p]);
            minZ = std::min(minZ, city.meshPoints[p + 1]);
            maxZ = std::max(maxZ, city.meshPoints[p + 1]);
        }
        const float cx = ((minX + maxX) * 0.5f + tx) * u, cz = ((minZ + maxZ) * 0.5f + tz) * u;
        const float halfX = (maxX - minX) * 0.5f * u, halfZ = (maxZ - minZ) * 0.5f * u;
        d.rectBuilt({cx, cz, halfX + margin, halfZ + margin, 1, 0}, *d.plan);
        d.towers.push_back({cx, cz, halfX, halfZ, 1, 0, mesh.height * u, 1});
    }
}

// The title's own decks, buildings and meshes over the kept rectangle, row by row.
void gatherTitleContent(CityDesigner& d, const TerrainRect& rect)
{
    const TerrainSet& terrain = *d.terrain;
    for (int32_t row = rect.z0; row <= rect.z1; ++row)
        for (int32_t column = rect.x0; column <= rect.x1; ++column) {
            const CityKind* kind = cityKindOf(d, column, row);
            if (kind == nullptr)
                continue;
            const float tx = (float(terrain.origin_x + column) + 0.5f) * terrain.cell;
            const float tz = (float(terrain.origin_z + row) + 0.5f) * terrain.cell;
            gatherDecks(d, *kind, tx, tz);
            gatherBuildings(d, *kind, tx, tz);
            gatherMeshes(d, *kind, tx, tz);
        }
}

} // namespace

void CityDesigner::classifyCells()
{
    if (terrain == nullptr || city == nullptr || params == nullptr || plan == nullptr ||
        params->cellsPerTerrainCell == 0)
        return;
    TerrainRect rect;
    if (!findCityExtent(*this, rect))
        return;
    placePlanGrid(*this, rect);
    motorwayPhase();
    std::vector<uint8_t> green(plan->cellClass.size(), 0);
    classifyPlanCells(*this, rect, green);
    gatherTitleContent(*this, rect);
    const auto cancelled = [this] { return cancel != nullptr && cancel->load(); };
    if (cancelled())
        return;
    if (!plan->designLines.empty())
        clearMotorwayCorridor(*this);
    if (cancelled())
        return;
    layGreenParks(*this, green);
    fillPockets(*this);
    if (edgeFirst)
        followCityEdge(*this);
    if (!city->quiet.empty() || !city->downtown.empty())
        markNamedIslands(*this);
    measureAreas(*plan);
    if (cancelled())
        return;
    const auto started = std::chrono::steady_clock::now();
    bridgesAndIslands();
    const auto secondsSince = [](std::chrono::steady_clock::time_point from) {
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - from)
                          .count()) /
               1e9;
    };
    plan->stats.bridgesAndIslandsSeconds += secondsSince(started);
    const auto routed = std::chrono::steady_clock::now();
    designExpresswayLinks(workerThreads());
    plan->stats.routeSeconds += secondsSince(routed);
    if (cancelled())
        return;
    const auto built = std::chrono::steady_clock::now();
    buildExpressways();
    plan->stats.expresswaySeconds += secondsSince(built);
}

} // namespace qv
