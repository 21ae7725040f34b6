#include "render/city_design/city_designer.h"
#include "render/city_design/city_set.h"
#include "render/city_design/plan_regions.h"
#include "render/grid/distance_field.h"
#include "render/grid/grid_ops.h"
#include "render/terrain/terrain_set.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>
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
// How near one of the city's motorway widths (metres) a deck's width makes it the motorway's.
constexpr float kMotorwayWidthTolerance = 0.06f;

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

bool isMotorwayWidth(const CitySet& city, float width)
{
    return std::any_of(city.motorwayWidths.begin(), city.motorwayWidths.end(),
                       [width](float w) { return std::fabs(width - w) <= kMotorwayWidthTolerance; });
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

// The area of a number of plan cells in square kilometres and in hectares.
float cellsKm2(const CityPlan& plan, uint64_t cells)
{
    return float(double(cells) * plan.cell * plan.cell / 1e6);
}
float cellsHa(const CityPlan& plan, uint64_t cells)
{
    return float(double(cells) * plan.cell * plan.cell / 1e4);
}

// The cells of each label (index 0 the unlabelled).
std::vector<uint64_t> regionSizes(const std::vector<int32_t>& labels, uint32_t count)
{
    std::vector<uint64_t> sizes(size_t(count) + 1, 0);
    for (int32_t label : labels)
        ++sizes[size_t(label)];
    return sizes;
}

// Metres round a tower within which the motorway counts as near it.
float towerReach(const CityDesigner& d, const TitleTower& t)
{
    return std::hypot(t.halfAlong, t.halfAcross) + d.plan->motorwayHalfWidth + 60.0f + d.params->towerMargin;
}

// The nearest motorway point within r of (x, z) metres.
MotorwayPoint nearestMotorway(const CityDesigner& d, float x, float z, float r)
{
    MotorwayPoint best;
    best.distance = r;
    if (!d.motorwaySegments.empty())
        d.nearestMotorwayPoint(x, z, {x - r, z - r, x + r, z + r}, best);
    return best;
}

// The pier cells round a water crossing's two end piers: a square either side of the road.
void reservePierGround(CityDesigner& d, const DesignLine& line, const WaterCrossing& crossing)
{
    const size_t points = line.points.size() / 3;
    if (points < 2)
        return;
    const float u = d.units, g = crossing.pylonWidth, e = crossing.pylonOffset;
    const float halfRoad = sectionHalfWidthWithWall(line.section);
    for (const float station : {crossing.start - g * 0.5f, crossing.end + g * 0.5f}) {
        float before = 0;
        size_t k = 0;
        float length = 0;
        for (; k + 1 < points; ++k) {
            length = std::hypot(line.points[3 * k + 3] - line.points[3 * k],
                                line.points[3 * k + 4] - line.points[3 * k + 1]) *
                     u;
            if (before + length >= station || k + 2 == points)
                break;
            before += length;
        }
        const float t = std::clamp((station - before) / std::max(0.001f, length), 0.0f, 1.0f);
        const float ax = line.points[3 * k], az = line.points[3 * k + 1];
        const float bx = line.points[3 * k + 3], bz = line.points[3 * k + 4];
        const float span = std::max(1e-6f, std::hypot(bx - ax, bz - az));
        const float dx = (bx - ax) / span, dz = (bz - az) / span;
        const float px = ax + (bx - ax) * t, pz = az + (bz - az) * t;
        for (const float side : {-1.0f, 1.0f}) {
            const float o = (halfRoad + e + g * 0.5f) * side / u;
            d.rectCorridor({(px - o * dz) * u, (pz + o * dx) * u, g * 0.5f + 8.0f, g * 0.5f + 8.0f, dx, dz}, *d.plan);
        }
    }
}

// Clears the motorway's corridor through the plan round the title's structure that stands too
// high for it, reserves the ground of its water crossings' end piers and keeps the title's
// towers in its way standing.
void clearMotorwayCorridor(CityDesigner& d)
{
    CityPlan& plan = *d.plan;
    CorridorCheck check{d, {}};
    for (const TitleTower& t : d.towers)
        if (t.height > 25.0f && nearestMotorway(d, t.x, t.z, towerReach(d, t)).found)
            check.towers.push_back(t);
    const auto blocked = [&check](float x, float z) { return check.blocked(x, z); };
    const float u = d.units, r = plan.motorwayHalfWidth;
    uint32_t dryWater = 0;
    for (const float radius : {r, r + 60.0f})
        for (const DesignLine& line : plan.designLines)
            for (size_t k = 0; k + 1 < line.points.size() / 3; ++k) {
                const PlanCapsule capsule{line.points[3 * k] * u, line.points[3 * k + 1] * u,
                                          line.points[3 * k + 3] * u, line.points[3 * k + 4] * u, radius};
                if (radius == r)
                    d.capsuleCorridor(capsule, plan, blocked, dryWater);
                else
                    d.capsuleCorridorMargin(capsule, plan, blocked);
            }
    for (const DesignLine& line : plan.designLines)
        for (const WaterCrossing& crossing : line.crossings)
            if (crossing.hasPylons)
                reservePierGround(d, line, crossing);
    const float margin = d.params->towerMargin;
    for (const TitleTower& t : d.towers) {
        const MotorwayPoint near = nearestMotorway(d, t.x, t.z, towerReach(d, t));
        if (near.found && (t.fromMesh != 0 || t.height > 30.0f || near.distance > r + 20.0f))
            d.rectCorridorToBuilt({t.x, t.z, t.halfAlong + margin, t.halfAcross + margin, t.dirX, t.dirZ}, plan);
    }
    plan.stats.corridorWaterKm2 += cellsKm2(plan, dryWater);
}

// Parks where the city's land is green over regions large enough: the smoothed green marks,
// eroded and grown back so that thin strands fall away.
void layGreenParks(CityDesigner& d, const std::vector<uint8_t>& green)
{
    CityPlan& plan = *d.plan;
    const CityDesignParams& p = *d.params;
    const uint32_t w = plan.columns, h = plan.rows;
    std::vector<float> field(green.begin(), green.end());
    smoothGrid(field, w, h, p.parkSmoothRadius / plan.cell);
    std::vector<uint8_t> mask(field.size());
    for (size_t i = 0; i < field.size(); ++i)
        mask[i] = field[i] >= p.parkThreshold ? 1 : 0;
    const float radius = p.parkErodeRadius / plan.cell;
    std::vector<float> distances;
    erodeMask(mask, w, h, radius, distances);
    if (radius > 0) {
        distanceField(mask, w, h, distances);
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = distances[i] <= radius ? 1 : 0;
    }
    for (size_t i = 0; i < mask.size(); ++i)
        if (plan.cellClass[i] != uint8_t(PlanCell::land))
            mask[i] = 0;
    std::vector<int32_t> labels;
    const uint32_t count = labelRegions(mask, w, h, labels);
    const std::vector<uint64_t> sizes = regionSizes(labels, count);
    std::vector<uint8_t> park(sizes.size(), 0);
    for (uint32_t r = 1; r <= count; ++r)
        if (cellsHa(plan, sizes[r]) >= p.parkMinHa) {
            park[r] = 1;
            ++plan.stats.greenParks;
        }
    for (size_t i = 0; i < labels.size(); ++i)
        if (park[size_t(labels[i])] != 0)
            plan.cellClass[i] = uint8_t(PlanCell::park);
}

// Small pockets of outside ground the city encloses become parks; parks near a pocket are given
// back to the city as land whose blocks take a further grid turn.
void fillPockets(CityDesigner& d)
{
    CityPlan& plan = *d.plan;
    const CityDesignParams& p = *d.params;
    const uint32_t w = plan.columns, h = plan.rows;
    std::vector<uint8_t> mask(plan.cellClass.size());
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = plan.cellClass[i] == uint8_t(PlanCell::outside) ? 1 : 0;
    std::vector<int32_t> labels;
    const uint32_t count = labelRegions(mask, w, h, labels);
    std::vector<uint64_t> sizes = regionSizes(labels, count);
    for (uint32_t c = 0; c < w; ++c) {
        sizes[size_t(labels[c])] = UINT64_MAX;
        sizes[size_t(labels[size_t(h - 1) * w + c])] = UINT64_MAX;
    }
    for (uint32_t r = 0; r < h; ++r) {
        sizes[size_t(labels[size_t(r) * w])] = UINT64_MAX;
        sizes[size_t(labels[size_t(r) * w + w - 1])] = UINT64_MAX;
    }
    const uint64_t s = p.cellsPerTerrainCell, largest = s * s * p.pocketMaxCells;
    std::vector<uint8_t> pocket(mask.size(), 0);
    uint64_t pocketCells = 0;
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i] != 0 && sizes[size_t(labels[i])] <= largest) {
            pocket[i] = 1;
            plan.cellClass[i] = uint8_t(PlanCell::park);
            ++pocketCells;
        }
    plan.stats.pocketParksKm2 += cellsKm2(plan, pocketCells);
    plan.turnMask.assign(mask.size(), 0);
    if (pocketCells == 0)
        return;

    std::vector<float> distances;
    distanceField(pocket, w, h, distances);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = plan.cellClass[i] == uint8_t(PlanCell::park) && pocket[i] == 0 ? 1 : 0;
    const uint32_t parks = labelRegions(mask, w, h, labels);
    std::vector<uint8_t> near(size_t(parks) + 1, 0);
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i] != 0 && distances[i] * plan.cell <= p.pocketReach)
            near[size_t(labels[i])] = 1;
    plan.stats.greenGivenBack += uint32_t(std::count(near.begin() + 1, near.end(), uint8_t(1)));
    uint64_t given = 0;
    for (size_t i = 0; i < labels.size(); ++i)
        if (near[size_t(labels[i])] != 0) {
            plan.cellClass[i] = uint8_t(PlanCell::land);
            plan.turnMask[i] = 1;
            ++given;
        }
    plan.stats.greenGivenBackKm2 += cellsKm2(plan, given);
}

// The centre of plan cell i, metres.
std::pair<float, float> cellCentre(const CityPlan& plan, size_t i)
{
    return {plan.originX + (float(i % plan.columns) + 0.5f) * plan.cell,
            plan.originZ + (float(i / plan.columns) + 0.5f) * plan.cell};
}

// The ground's city-edge field moves the city's edge: land it puts beyond the edge becomes
// outside, outside ground it takes in becomes land at the level most of the land has.
void followCityEdge(CityDesigner& d)
{
    CityPlan& plan = *d.plan;
    std::array<uint64_t, 256> cells{};
    for (size_t i = 0; i < plan.cellClass.size(); ++i)
        if (plan.cellClass[i] == uint8_t(PlanCell::land))
            ++cells[plan.levelIndex[i]];
    uint8_t dominant = 1;
    for (uint32_t level = 2; level < cells.size(); ++level)
        if (cells[level] > cells[dominant])
            dominant = uint8_t(level);
    for (size_t i = 0; i < plan.cellClass.size(); ++i) {
        const uint8_t cls = plan.cellClass[i];
        if (cls != uint8_t(PlanCell::land) && cls != uint8_t(PlanCell::outside))
            continue;
        const auto [x, z] = cellCentre(plan, i);
        const bool inCity = d.edgeFirst(x, z) >= 0.5f;
        if (cls == uint8_t(PlanCell::land) && !inCity) {
            plan.cellClass[i] = uint8_t(PlanCell::outside);
        } else if (cls == uint8_t(PlanCell::outside) && inCity) {
            plan.cellClass[i] = uint8_t(PlanCell::land);
            plan.levelIndex[i] = dominant;
        }
    }
}

// The islands the plan file's quiet and downtown points name: their masks, and for downtown
// the depth of every coarse cell into its island, 1 at the island's deepest.
void markNamedIslands(CityDesigner& d)
{
    CityPlan& plan = *d.plan;
    const CitySet& city = *d.city;
    const uint32_t w = plan.columns, h = plan.rows;
    std::vector<uint8_t> mask(plan.cellClass.size());
    for (size_t i = 0; i < mask.size(); ++i) {
        const auto cls = PlanCell(plan.cellClass[i]);
        mask[i] = cls == PlanCell::land || cls == PlanCell::park || cls == PlanCell::built ||
                          cls == PlanCell::landmark || cls == PlanCell::pier
                      ? 1
                      : 0;
    }
    std::vector<int32_t> islands;
    const uint32_t count = labelRegions(mask, w, h, islands);
    if (!city.quiet.empty()) {
        const std::vector<uint8_t> quiet = regionsNearPoints(islands, count, plan, d.units, city.quiet,
                                                             plan.stats.quietIslands);
        plan.quietMask.assign(mask.size(), 0);
        for (size_t i = 0; i < islands.size(); ++i)
            plan.quietMask[i] = islands[i] != 0 ? quiet[size_t(islands[i])] : 0;
    }
    if (city.downtown.empty())
        return;
    const std::vector<uint8_t> downtown = regionsNearPoints(islands, count, plan, d.units, city.downtown,
                                                            plan.stats.downtownIslands);
    plan.downtownMask.assign(mask.size(), 0);
    plan.turnMask.resize(mask.size(), 0);
    uint64_t land = 0;
    std::vector<uint8_t> beyond(mask.size(), 1);
    for (size_t i = 0; i < islands.size(); ++i)
        if (islands[i] != 0 && downtown[size_t(islands[i])] != 0) {
            plan.downtownMask[i] = 1;
            plan.turnMask[i] = 0;
            beyond[i] = 0;
            land += plan.cellClass[i] == uint8_t(PlanCell::land) ? 1 : 0;
        }
    plan.stats.downtownKm2 += cellsKm2(plan, land);

    std::vector<float> depth;
    distanceField(beyond, w, h, depth);
    std::vector<float> deepest(size_t(count) + 1, 0.0f);
    for (size_t i = 0; i < islands.size(); ++i)
        if (plan.downtownMask[i] != 0)
            deepest[size_t(islands[i])] = std::max(deepest[size_t(islands[i])], depth[i]);
    const uint32_t m = std::max(1u, d.params->cellMultiple);
    const uint32_t coarseW = (w + m - 1) / m, coarseH = (h + m - 1) / m;
    plan.downtownDepth.assign(size_t(coarseW) * coarseH, 0.0f);
    for (uint32_t cz = 0; cz < coarseH; ++cz)
        for (uint32_t cx = 0; cx < coarseW; ++cx) {
            const size_t i = size_t(std::min(m / 2 + cz * m, h - 1)) * w + std::min(m / 2 + cx * m, w - 1);
            if (plan.downtownMask[i] != 0)
                plan.downtownDepth[size_t(cz) * coarseW + cx] = std::clamp(
                    depth[i] / std::max(1.0f, deepest[size_t(islands[i])]), 0.0f, 1.0f);
        }
}

// The areas of the city's land and parks.
void measureAreas(CityPlan& plan)
{
    const auto count = [&](PlanCell c) {
        return uint64_t(std::count(plan.cellClass.begin(), plan.cellClass.end(), uint8_t(c)));
    };
    plan.stats.landKm2 += cellsKm2(plan, count(PlanCell::land));
    plan.stats.parksKm2 += cellsKm2(plan, count(PlanCell::park));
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
    plan->stats.bridgesAndIslandsSeconds +=
        double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count()) /
        1e9;
}

} // namespace qv
