// Buildings along the streets: plots cut from both sides of every street, a class for each
// from the density, the meadow and the zoning, a front building with its style and floors,
// podium towers, rows behind, and the buildings grouped into plots per terrain cell.

#include "world/city/design/city_designer.h"
#include "world/city/design/step_grid_queries.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/segment_geometry.h"
#include "world/city/plan/unit_hash.h"
#include "world/grid/distance_field.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// One row of the plot table, metres (rows a count).
struct PlotRow {
    float frontMin, frontMax, depthMin, depthMax, gapMin, gapMax, setbackMin, setbackMax, leastDepth;
    int rows;
    float rowGapMin, rowGapMax;
};

constexpr PlotRow kPlotRows[7] = {
    {26, 52, 22, 40, 0, 8, 2, 8, 12, 1, 10, 16},   {16, 36, 15, 24, 0, 1.5f, 0, 1, 9, 3, 6, 11},
    {18, 44, 12, 20, 4, 10, 3, 6, 8, 2, 9, 14},    {9, 15, 9, 13, 2, 5, 3, 6, 7, 3, 3, 6},
    {30, 70, 22, 50, 6, 14, 6, 14, 12, 1, 8, 14},  {24, 36, 14, 20, 10, 18, 7, 12, 10, 0, 0, 0},
    {30, 58, 26, 46, 6, 14, 4, 10, 16, 1, 12, 18},
};

// Style classes of the city's styles.
constexpr uint8_t kHouse = 0, kResidential = 1, kOffice = 2, kCommercial = 3, kIndustrial = 4;
// The streets in the order their frontage is taken: arterial, quay, ring, collector, edge, local.
constexpr uint8_t kWalkOrder[6] = {0, 1, 5, 3, 2, 4};
// A plot's class is read this far past the building line; a street point's direction this far on.
constexpr float kClassReach = 12;
constexpr float kDirectionStep = 6;
constexpr float kBucket = 64;
constexpr float kOverlapReach = 60;
constexpr float kClearanceSlack = 0.3f;
constexpr float kClearanceBox = 23.7f;
constexpr float kDefaultStorey = 3.2f;
// Farther than any street's band (half width and setback) reaches from its centre line.
constexpr float kBandReach = 24;

// The thin, works and wide-block classes: a style below the share and another above it, each
// with one more floor than its least when y passes its mark.
struct LowChoice {
    float share;
    uint8_t firstArch;
    float firstY, firstHigh;
    uint8_t secondArch;
    float secondY, secondHigh;
};
constexpr LowChoice kLowChoices[3] = {
    {0.6f, kHouse, 0.65f, 3, kResidential, 0.5f, 4},
    {0.85f, kIndustrial, 0.7f, 2, kCommercial, 0.5f, 3},
    {0.8f, kHouse, 0.55f, 3, kResidential, 0.6f, 4},
};

float lerp(float a, float b, float u)
{
    return a + (b - a) * u;
}

float smoothstep01(float c)
{
    return c * c * (3 - 2 * c);
}

// The value at fraction x of a sorted list, 1 for an empty list.
float planQuantile(const std::vector<float>& sorted, float x)
{
    if (sorted.empty())
        return 1;
    return sorted[std::min(size_t(std::floor(float(sorted.size()) * x)), sorted.size() - 1)];
}

struct Step {
    CityDesigner& d;
    CityPlan& p;
    const CityDesignParams& params;
    PointGrid grid; // the buildings placed so far, by centre

    uint8_t cellAt(float x, float z) const { return uint8_t(d.cellClassAt(x, z)); }

    size_t planIndex(float x, float z) const
    {
        const float fc = std::floor((x - p.originX) / p.cell), fr = std::floor((z - p.originZ) / p.cell);
        if (!(fc >= 0 && fr >= 0 && fc < float(p.columns) && fr < float(p.rows)))
            return SIZE_MAX;
        return size_t(fr) * p.columns + size_t(fc);
    }

    size_t blockIndex(float x, float z) const
    {
        if (p.gridColumns == 0 || p.gridRows == 0 || !(p.gridCell > 0))
            return SIZE_MAX;
        const int c = std::clamp(cellIndexOf((x - p.originX) / p.gridCell), 0, int(p.gridColumns) - 1);
        const int r = std::clamp(cellIndexOf((z - p.originZ) / p.gridCell), 0, int(p.gridRows) - 1);
        return size_t(r) * p.gridColumns + size_t(c);
    }

    uint16_t setPieceBlockAt(float x, float z) const
    {
        const size_t i = planIndex(x, z);
        return i < p.setPieceBlockId.size() ? p.setPieceBlockId[i] : 0;
    }

    float meadow(float x, float z) const { return d.edgeSecond ? d.edgeSecond(x, z) : 1.0f; }

    int32_t firstStyle(uint8_t arch) const
    {
        for (size_t i = 0; i < d.city->styles.size(); ++i)
            if (d.city->styles[i].arch == arch)
                return int32_t(i);
        return 0;
    }

    float storey(int32_t style, float missing) const
    {
        return style >= 0 && size_t(style) < d.city->styles.size() ? d.city->styles[size_t(style)].storeyHeight
                                                                   : missing;
    }

    // Whether every sample of the rectangle lies on land, the edge samples clear of every live
    // street's band, and the rectangle off every building placed.
    bool footprintFits(const PlanRect& r) const
    {
        const int along = int(std::ceil(2 * r.halfLength / 4)) + 1, deep = int(std::ceil(2 * r.halfWidth / 4)) + 1;
        const float nx = -r.dirZ, nz = r.dirX;
        for (int j = 0; j < deep; ++j)
            for (int i = 0; i < along; ++i) {
                const float u = along > 1 ? -r.halfLength + 2 * r.halfLength * float(i) / float(along - 1) : 0;
                const float v = deep > 1 ? -r.halfWidth + 2 * r.halfWidth * float(j) / float(deep - 1) : 0;
                const float x = r.cx + u * r.dirX + v * nx, z = r.cz + u * r.dirZ + v * nz;
                if (cellAt(x, z) != uint8_t(PlanCell::land))
                    return false;
                if (i == 0 || j == 0 || i == along - 1 || j == deep - 1) {
                    bool clear = true;
                    d.clearOfLinesByKind(x, z, -kClearanceSlack,
                                         {x - kClearanceBox, z - kClearanceBox, x + kClearanceBox, z + kClearanceBox},
                                         clear);
                    if (!clear)
                        return false;
                }
            }
        return !overlapsBuilding(grid, p.buildings, r, std::hypot(r.halfLength, r.halfWidth) + kOverlapReach);
    }

    void count(const PlanBuilding& b)
    {
        BuildingCounts& c = p.buildingCounts;
        ++p.stats.buildings;
        if (b.bytes[1] < c.perClass.size())
            ++c.perClass[b.bytes[1]];
        if (b.bytes[0] < d.city->styles.size() && d.city->styles[b.bytes[0]].arch < c.perStyleClass.size())
            ++c.perStyleClass[d.city->styles[b.bytes[0]].arch];
        p.stats.footprintKm2 += 4 * b.halfLength * b.halfWidth / 1e6f;
    }

    void add(const PlanBuilding& b)
    {
        grid.add(b.x, b.z, b.dirX, b.dirZ, uint32_t(p.buildings.size()), 0);
        p.buildings.push_back(b);
    }

    void walkStreet(uint32_t index);
    bool tryPlot(uint32_t index, const StreetLine& street, float& a, int side, uint32_t k, float length);
    void styleAndHeight(PlanBuilding& b, uint8_t cls, bool main, uint32_t h, float x, float y, float halfDepth);
};

void Step::walkStreet(uint32_t index)
{
    const StreetLine& street = p.streets[index];
    const float length = polylineLength(street.points);
    p.buildingCounts.streetFrontageKm += 2 * length / 1000;
    for (int side : {-1, 1}) {
        const uint32_t start = (1210254125u - params.seed * 1028477379u) ^
                               (1799473412u - uint32_t(side) * 2048144777u) ^ (index * 2654435761u);
        float a = 3 * unitHash(start);
        for (uint32_t k = 0; a < length - 4; ++k)
            if (!tryPlot(index, street, a, side, k, length))
                a += 4;
    }
}

bool Step::tryPlot(uint32_t index, const StreetLine& street, float& a, int side, uint32_t k, float length)
{
    const uint32_t h = ((2 * index) | (side > 0 ? 1u : 0u)) * 2654435761u ^ (1203440186u - k * 2048144777u);
    const auto u = [h](uint32_t salt) { return unitHash(h ^ salt); };
    const float setback = streetKindClearance(street.kind);
    const float line = street.width * 0.5f + setback;

    const PlanPoint here = polylinePointAt(street.points, a),
                    ahead = polylinePointAt(street.points, a + kDirectionStep);
    const float dl = std::max(planeDistance(here, ahead), 1e-6f);
    const float sx = float(side);
    const float nx = sx * -(ahead.z - here.z) / dl, nz = sx * (ahead.x - here.x) / dl;
    const float qx = here.x + (line + kClassReach) * nx, qz = here.z + (line + kClassReach) * nz;
    uint8_t cls = 0;
    if (d.inDowntown(qx, qz) || setPieceBlockAt(qx, qz) != 0)
        cls = 6;
    else if (d.inWideBlockCell(qx, qz))
        cls = 5;
    else
        cls = d.densityClassAt(qx, qz);
    const PlotRow& row = kPlotRows[cls];
    const bool main = street.kind == 0 || street.kind == 1 || street.kind == 3;

    const float frontage = lerp(row.frontMin, row.frontMax, u(181776746u));
    const float gap = lerp(row.gapMin, row.gapMax, u(3448266663u));
    const float s = line + lerp(row.setbackMin, row.setbackMax, u(2419789284u));
    for (int attempt = 0; attempt < 2; ++attempt) {
        float f = attempt == 0 ? frontage : frontage * 0.6f;
        if (a + f > length - 1)
            f = length - 1 - a;
        if (f < std::max(row.frontMin / 2, 8.0f))
            continue;
        const PlanPoint p0 = polylinePointAt(street.points, a), p1 = polylinePointAt(street.points, a + f);
        const float span = planeDistance(p0, p1);
        if (!(span > 1e-6f))
            continue;
        const float dx = (p1.x - p0.x) / span, dz = (p1.z - p0.z) / span;
        const float half = span / 2, mx = (p0.x + p1.x) / 2, mz = (p0.z + p1.z) / 2;
        const float ix = sx * -dz, iz = sx * dx;

        // The free depth behind the building line, up to the next street's band.
        StreetRay ray{d,           mx + s * ix,
                      mz + s * iz, ix,
                      iz,          ((float(row.rows) + 1) * row.depthMax + float(row.rows) * row.rowGapMax) * 2 + 24};
        const float reach = ray.best;
        d.lineSegments.forEachInBox(std::min(ray.px, ray.px + reach * ix) - kBandReach,
                                    std::min(ray.pz, ray.pz + reach * iz) - kBandReach,
                                    std::max(ray.px, ray.px + reach * ix) + kBandReach,
                                    std::max(ray.pz, ray.pz + reach * iz) + kBandReach, ray);
        float depth = 0;
        for (int j = 0; 2 + 3 * float(j) <= ray.best; ++j) {
            const float e = s + 2 + 3 * float(j);
            if (cellAt(mx + e * ix, mz + e * iz) != uint8_t(PlanCell::land))
                break;
            depth = 2 + 3 * float(j);
        }
        float t = lerp(row.depthMin, row.depthMax, u(1391311905u));
        if (depth < 2 * t + 8)
            t = std::min((depth - 2) / 2, t);
        ++p.buildingCounts.plotsTried;
        if (t < row.leastDepth)
            continue;

        PlanBuilding b;
        b.x = mx + (s + t / 2) * ix;
        b.z = mz + (s + t / 2) * iz;
        b.halfLength = half;
        b.halfWidth = t / 2;
        b.dirX = dx;
        b.dirZ = dz;
        b.bytes[1] = cls;
        b.rank = u(1325992727u);
        if (!footprintFits({b.x, b.z, b.halfLength, b.halfWidth, dx, dz}))
            continue;
        styleAndHeight(b, cls, main, h, b.x, b.z, t / 2);
        const float plotHalfDepth = (std::min(t + 30, std::max((depth + 2) / 2, t + 4)) + (s - line)) / 2;
        b.lotX = mx + (plotHalfDepth + line) * ix;
        b.lotZ = mz + (plotHalfDepth + line) * iz;
        b.lotHalfLength = half + gap / 2;
        b.lotHalfWidth = plotHalfDepth;
        count(b);
        p.buildingCounts.buildingFrontageKm += 2 * half / 1000;

        // A podium with a tower on it, the tower perhaps split into a shaft and a top.
        const float frontHeight = b.height;
        const int32_t frontStyle = b.bytes[0];
        if ((cls == 0 || cls == 6) && b.height >= 44 && b.halfLength >= 12 && b.halfWidth >= 11 &&
            u(1992354546u) < (cls == 0 ? 0.7f : params.corePodiumChance)) {
            const float base = cls == 6 ? 0.55f : 0.45f;
            PlanBuilding tower = b;
            tower.halfLength = b.halfLength * (base + 0.25f * u(963877167u));
            tower.halfWidth = b.halfWidth * ((cls == 6 ? 0.55f : 0.5f) + 0.25f * u(4230367084u));
            const float inward = (b.halfWidth - tower.halfWidth) * (0.3f + 0.6f * u(3201889705u));
            tower.x += inward * ix;
            tower.z += inward * iz;
            tower.rank = u(297515348u);
            const int32_t podiumStyle = firstStyle(kCommercial);
            b.bytes[0] = uint8_t(podiumStyle);
            b.height = (3 + std::floor(3 * u(2173412326u))) * storey(podiumStyle, 4.5f);
            ++p.buildingCounts.podiums;
            add(b);
            if (tower.height >= 90 && u(3564005265u) < 0.4f) {
                const float fh = storey(tower.bytes[0], 3.9f);
                PlanBuilding shaft = tower;
                shaft.height = std::max(std::floor((0.55f + 0.2f * u(2535527886u)) * tower.height / fh + 0.5f) * fh,
                                        fh);
                shaft.shaft = true;
                const float shrink = 0.66f + 0.08f * u(1507050507u);
                tower.halfLength *= shrink;
                tower.halfWidth *= shrink;
                ++p.buildingCounts.splitTowers;
                p.buildings.push_back(shaft);
            }
            p.buildings.push_back(tower);
        } else {
            add(b);
        }

        // Rows of smaller buildings behind, in the plot's half of the free depth.
        float back = s + t;
        for (int i = 0; i < row.rows; ++i) {
            const uint32_t r = (8 * (k + 1) + 2135587861u + uint32_t(i)) * 2246822519u ^
                               (((2 * index) | (side > 0 ? 1u : 0u)) * 2654435761u);
            const auto v = [r](uint32_t salt) { return unitHash(r ^ salt); };
            const float rowGap = lerp(row.rowGapMin, row.rowGapMax, v(2781904844u));
            const float from = back + rowGap;
            const float rowDepth = std::min(lerp(row.depthMin, row.depthMax, v(1753427465u)), s + depth / 2 - 1 - from);
            if (rowDepth < row.leastDepth)
                break;
            PlanBuilding behind = b;
            behind.shaft = false;
            behind.bytes[0] = uint8_t(frontStyle);
            behind.x = mx + (from + rowDepth / 2) * ix;
            behind.z = mz + (from + rowDepth / 2) * iz;
            behind.halfLength = half * (0.75f + 0.25f * v(724950086u));
            behind.halfWidth = rowDepth / 2;
            behind.rank = v(2962962624u);
            if (!footprintFits({behind.x, behind.z, behind.halfLength, behind.halfWidth, dx, dz}))
                break;
            const float fh = storey(frontStyle, kDefaultStorey);
            behind.height = std::max(1.0f, std::floor((0.65f + 0.3f * v(3991440003u)) * frontHeight / fh + 0.5f)) * fh;
            behind.lotX = behind.x;
            behind.lotZ = behind.z;
            behind.lotHalfLength = behind.halfLength + rowGap / 2;
            behind.lotHalfWidth = behind.halfWidth + rowGap / 2;
            count(behind);
            add(behind);
            back = from + rowDepth;
        }
        a += 2 * half + gap;
        return true;
    }
    return false;
}

void Step::styleAndHeight(PlanBuilding& b, uint8_t cls, bool main, uint32_t h, float bx, float bz, float halfDepth)
{
    const auto u = [h](uint32_t salt) { return unitHash(h ^ salt); };
    const float x = u(362834526u), y = u(3629324443u);
    uint8_t arch = kResidential;
    float f = 0;
    switch (cls) {
    case 0: {
        arch = x < 0.7f ? kOffice : kResidential;
        const float w = warpedNoise(bx / 700, bz / 700, params.seed ^ 0x70E4u) * 0.5f + 0.5f;
        f = std::pow(y, 1.6f) * 24 * (0.55f + 0.45f * w) + 9;
        break;
    }
    case 1:
        f = 7 * y + 5;
        if (x < (main ? 0.3f : 0.55f))
            arch = kResidential;
        else if (x < (main ? 0.55f : 0.8f))
            arch = kOffice;
        else {
            arch = kCommercial;
            f = 3 * y + 3;
        }
        break;
    case 2:
        f = 5 * y + 3;
        if (x < (main ? 0.62f : 0.82f))
            arch = kResidential;
        else if (x < 0.92f) {
            arch = kCommercial;
            f = 2 * y + 2;
        } else
            arch = kOffice;
        break;
    case 3:
    case 4:
    case 5: {
        // Two styles of low buildings, the first below a share x, each with its floors by y.
        const LowChoice& c = kLowChoices[cls - 3];
        const bool first = x < c.share && (cls != 3 || b.halfLength * halfDepth < 110);
        arch = first ? c.firstArch : c.secondArch;
        f = first ? (y > c.firstY ? c.firstHigh : c.firstHigh - 1) : (y > c.secondY ? c.secondHigh : c.secondHigh - 1);
        break;
    }
    default: {
        arch = x < 0.85f ? kOffice : kResidential;
        const size_t block = blockIndex(bx, bz);
        const float c = block < p.downtownDepth.size() ? std::clamp(p.downtownDepth[block], 0.0f, 1.0f) : 0.0f;
        const float w = std::clamp(warpedNoise(bx / 900, bz / 900, params.seed ^ 0xD0770u) * 0.5f + 0.5f, 0.0f, 1.0f);
        const float r = std::pow(smoothstep01(c) * (0.35f + 0.65f * w), 1.3f);
        const float top = lerp(params.coreBaseFloors, params.coreTopFloors, r);
        if (0.05f * r > u(1144934947u))
            f = (0.9f + 0.2f * u(116457568u)) * top;
        else
            f = std::pow(y, 1.8f) * (top - 6) * (main ? 1.08f : 1.0f) + 6;
        const uint16_t n = setPieceBlockAt(bx, bz);
        if (n != 0 && size_t(n) <= p.setPieceBlockHeight.size()) {
            const size_t i = planIndex(bx, bz);
            const float depth = i < p.setPieceBlockDepth.size() ? p.setPieceBlockDepth[i] : 0.0f;
            const float floor = params.setPieceDepthFloor;
            const float v = ((1 - floor) * smoothstep01(depth) + floor) * p.setPieceBlockHeight[n - 1];
            f = std::max((0.68f + 0.32f * std::pow(y, 0.6f)) * v / 3.9f, 3.0f);
            ++p.stats.setPieceBuildings;
            p.stats.setPieceTallestM = std::max(p.stats.setPieceTallestM, 3.9f * f);
        }
        break;
    }
    }
    const float floors = std::floor((0.35f + 0.65f * meadow(b.x, b.z)) * f + 0.5f);
    const int32_t style = firstStyle(arch);
    b.bytes[0] = uint8_t(style);
    b.height = std::max(floors, 1.0f) * storey(style, kDefaultStorey);
    if (cls == 0 || cls == 6) {
        b.bytes[2] = 18;
        return;
    }
    const float z = u(2600847064u);
    switch (cls) {
    case 1: b.bytes[2] = z < 0.8f ? 19 : 21; break;
    case 2: b.bytes[2] = z < 0.55f ? 21 : 23; break;
    case 4: b.bytes[2] = z < 0.7f ? 22 : 23; break;
    default: b.bytes[2] = 21; break;
    }
}

} // namespace

uint8_t CityDesigner::densityClassAt(float x, float z) const
{
    const CityPlan& p = *plan;
    const float e = densityAt(x, z) * (0.35f + 0.65f * (edgeSecond ? edgeSecond(x, z) : 1.0f));
    if (e >= p.densityThresholds[0])
        return 0;
    if (e >= p.densityThresholds[1])
        return 1;
    const uint8_t c = e >= p.densityThresholds[2] ? 2 : 3;
    size_t block = SIZE_MAX;
    if (p.gridColumns > 0 && p.gridRows > 0 && p.gridCell > 0) {
        const int column = std::clamp(cellIndexOf((x - p.originX) / p.gridCell), 0, int(p.gridColumns) - 1);
        const int row = std::clamp(cellIndexOf((z - p.originZ) / p.gridCell), 0, int(p.gridRows) - 1);
        block = size_t(row) * p.gridColumns + size_t(column);
    }
    const bool works = block < worksReach.size() && worksReach[block] != 0;
    if (works || valueNoise(x / params->worksNoiseScale, z / params->worksNoiseScale, params->seed ^ 0x3A0Bu) >
                     params->worksNoiseThreshold)
        return 4;
    return c;
}

void CityDesigner::placeBuildings()
{
    CityPlan& p = *plan;
    Step step{*this, p, *params, {}};
    const float x1 = p.originX + float(p.columns) * p.cell, z1 = p.originZ + float(p.rows) * p.cell;
    step.grid.reset(p.originX, p.originZ, x1, z1, kBucket);

    // The density thresholds of the classes, from the blocks whose centre cell is land.
    const uint32_t b = std::max(params->cellMultiple, 1u);
    std::vector<float> densities;
    const size_t blocks = size_t(p.gridColumns) * p.gridRows;
    std::vector<uint8_t> works(blocks, 0);
    for (uint32_t j = 0; j < p.gridRows; ++j)
        for (uint32_t i = 0; i < p.gridColumns; ++i) {
            if (p.columns == 0 || p.rows == 0)
                break;
            const uint32_t c = std::min(b / 2 + i * b, p.columns - 1), r = std::min(b / 2 + j * b, p.rows - 1);
            const uint8_t kind = p.cellClass[size_t(r) * p.columns + c];
            const size_t block = size_t(j) * p.gridColumns + i;
            if (kind == uint8_t(PlanCell::land) && block < p.downtown.size())
                densities.push_back(p.downtown[block]);
            works[block] = kind == uint8_t(PlanCell::pier) ? 1 : 0;
        }
    std::sort(densities.begin(), densities.end());
    const float dense = params->densestShare;
    p.densityThresholds = {planQuantile(densities, 1 - dense), planQuantile(densities, 1 - dense - params->denseShare),
                           planQuantile(densities, 1 - dense - params->denseShare - params->middleShare)};
    worksReach.assign(blocks, 0);
    if (blocks > 0) {
        std::vector<float> distance;
        distanceField(works, p.gridColumns, p.gridRows, distance, workerThreads());
        for (size_t k = 0; k < blocks; ++k)
            worksReach[k] = params->worksReach >= distance[k] * p.gridCell ? 1 : 0;
    }

    for (uint8_t kind : kWalkOrder)
        for (size_t s = 0; s < p.streets.size(); ++s) {
            if (!error.empty())
                return;
            const StreetLine& street = p.streets[s];
            if (street.kind == kind && street.live && street.points.size() >= 4)
                step.walkStreet(uint32_t(s));
        }

    std::vector<float> heights;
    for (const PlanBuilding& building : p.buildings)
        heights.push_back(building.height);
    std::sort(heights.begin(), heights.end());
    // A plan without buildings keeps its heights at 0.
    if (!heights.empty()) {
        p.stats.heightP50 = heights[heights.size() / 2];
        p.stats.heightP90 = heights[std::min(size_t(std::floor(0.9 * double(heights.size()))), heights.size() - 1)];
        p.stats.heightMax = heights.back();
    }
    groupIntoPlots();
}

void CityDesigner::groupIntoPlots()
{
    CityPlan& p = *plan;
    p.cityCells.clear();
    p.cityCellIndex.clear();
    if (terrain == nullptr || terrain->grid_width == 0 || terrain->grid_height == 0 || !(terrain->cell * units > 0))
        return;
    const uint32_t width = terrain->grid_width, height = terrain->grid_height;
    const float edge = terrain->cell * units;
    std::vector<std::vector<uint32_t>> listed(size_t(width) * height);
    for (size_t i = 0; i < p.buildings.size(); ++i) {
        const float fc = std::floor(p.buildings[i].x / edge) - float(terrain->origin_x);
        const float fr = std::floor(p.buildings[i].z / edge) - float(terrain->origin_z);
        if (fc >= 0 && fr >= 0 && fc < float(width) && fr < float(height))
            listed[size_t(fr) * width + size_t(fc)].push_back(uint32_t(i));
    }
    std::vector<PlanBuilding> ordered;
    p.cityCellIndex.assign(size_t(width) * height, -1);
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t column = 0; column < width; ++column) {
            const std::vector<uint32_t>& here = listed[size_t(row) * width + column];
            const int32_t kind = cityKindAt(int32_t(column), int32_t(row));
            const CityKind* k = kind >= 0 && size_t(kind) < city->kinds.size() ? &city->kinds[size_t(kind)] : nullptr;
            bool plot = false, ownGround = false;
            if (!here.empty())
                plot = k == nullptr || (k->pier == 0 && k->bridge == 0);
            else if (int32_t(column) >= p.cityColumnMin && int32_t(column) <= p.cityColumnMax &&
                     int32_t(row) >= p.cityRowMin && int32_t(row) <= p.cityRowMax) {
                if (k != nullptr)
                    plot = k->pier == 0 && k->bridge == 0;
                else {
                    const float cx = (float(terrain->origin_x + int32_t(column)) + 0.5f) * edge;
                    const float cz = (float(terrain->origin_z + int32_t(row)) + 0.5f) * edge;
                    plot = ownGround = cellClassAt(cx, cz) == PlanCell::park;
                }
            }
            if (!plot)
                continue;
            CityCell cell;
            cell.column = int32_t(column);
            cell.row = int32_t(row);
            cell.firstBuilding = uint32_t(ordered.size());
            cell.buildingCount = uint32_t(here.size());
            cell.flag = ownGround;
            for (uint32_t i : here)
                ordered.push_back(p.buildings[i]);
            p.cityCellIndex[size_t(row) * width + column] = int32_t(p.cityCells.size());
            p.cityCells.push_back(cell);
        }
    p.buildings = std::move(ordered);
}

} // namespace qv
