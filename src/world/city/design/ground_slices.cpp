// The city's ground slices: per city cell a raster of ground classes and a raster of the sky
// a point of the ground sees past the buildings near it, each painted on worker threads.

#include "world/city/design/ground_slices.h"

#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/segment_geometry.h"
#include "world/city/plan/stadium_shape.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <numbers>
#include <thread>

namespace qv {

namespace {

// Ground classes the city ground shader colours.
constexpr uint8_t kTerrainTexture = 5; // water: the terrain's own texture
constexpr uint8_t kTitleAsphalt = 6;
constexpr uint8_t kCarriageway = 16;
constexpr uint8_t kPavement = 17;
constexpr uint8_t kPavedLight = 18;
constexpr uint8_t kPavedDark = 19;
constexpr uint8_t kGrass = 20;
constexpr uint8_t kGravelGrass = 21;
constexpr uint8_t kStonePaving = 22;
constexpr uint8_t kStadiumRing = 23;
constexpr uint8_t kBuildingBase = 24;

constexpr unsigned kMostThreads = 24;
constexpr float kRaiseOverBuilding = 1.1f; // metres a building's raise stands over its height
constexpr float kStreetReach = 30;         // metres round a texel its streets are sought in
constexpr float kNoStreetKerb = 5;
constexpr float kPavedLineReach = 10;
constexpr float kStadiumMargin = 3;

// Runs job(k, n) on n threads, k from 0, and joins every one started; a thread that cannot
// start or a job that throws is thrown again here after the join.
void fanOut(unsigned n, const std::function<void(unsigned, unsigned)>& job)
{
    std::vector<std::thread> threads;
    std::exception_ptr failure;
    std::vector<std::exception_ptr> failures(n);
    try {
        for (unsigned k = 0; k < n; ++k)
            threads.emplace_back([&, k] {
                try {
                    job(k, n);
                } catch (...) {
                    failures[k] = std::current_exception();
                }
            });
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& f : failures)
        if (!failure && f)
            failure = f;
    if (failure)
        std::rethrow_exception(failure);
}

bool sparedClass(uint8_t c)
{
    return c == kTerrainTexture || c == kTitleAsphalt || c == kPavedLight || c == kGrass;
}

} // namespace

bool CityDesigner::inDowntown(float x, float z) const
{
    const CityPlan& p = *plan;
    if (p.downtownMask.empty())
        return false;
    const float fc = std::floor((x - p.originX) / p.cell), fr = std::floor((z - p.originZ) / p.cell);
    if (!(fc >= 0 && fr >= 0 && fc < float(p.columns) && fr < float(p.rows)))
        return false;
    const size_t i = size_t(fr) * p.columns + size_t(fc);
    return i < p.downtownMask.size() && p.downtownMask[i] != 0;
}

float CityDesigner::downtownAt(float x, float z) const
{
    const CityPlan& p = *plan;
    if (inDowntown(x, z))
        return 1;
    if (!p.groundMarks.empty()) {
        const float fc = std::floor((x - p.originX) / p.cell), fr = std::floor((z - p.originZ) / p.cell);
        if (fc >= 0 && fr >= 0 && fc < float(p.columns) && fr < float(p.rows)) {
            const size_t i = size_t(fr) * p.columns + size_t(fc);
            if (i < p.groundMarks.size() && p.groundMarks[i] != 0)
                return 1;
        }
    }
    if (p.gridColumns == 0 || p.gridRows == 0 || !(p.gridCell > 0) ||
        p.downtown.size() < size_t(p.gridColumns) * p.gridRows)
        return 0;
    const int c = std::clamp(cellIndexOf((x - p.originX) / p.gridCell), 0, int(p.gridColumns) - 1);
    const int r = std::clamp(cellIndexOf((z - p.originZ) / p.gridCell), 0, int(p.gridRows) - 1);
    return p.downtown[size_t(r) * p.gridColumns + size_t(c)];
}

void SliceRectPainter::paint(const PlanRect& rect, uint8_t cls, bool spare) const
{
    const float reach = std::hypot(rect.halfLength, rect.halfWidth);
    const auto range = [&](float centre, float origin, int& lo, int& hi) {
        lo = std::clamp(cellIndexOf((centre - reach - origin) / texel), 0, int(res) - 1);
        hi = std::clamp(cellIndexOf((centre + reach - origin) / texel), 0, int(res) - 1);
    };
    int q0 = 0, q1 = 0, r0 = 0, r1 = 0;
    range(rect.cx, originX, q0, q1);
    range(rect.cz, originZ, r0, r1);
    for (int r = r0; r <= r1; ++r)
        for (int q = q0; q <= q1; ++q) {
            const float ex = originX + (float(q) + 0.5f) * texel - rect.cx;
            const float ez = originZ + (float(r) + 0.5f) * texel - rect.cz;
            if (std::fabs(ex * rect.dirX + ez * rect.dirZ) > rect.halfLength ||
                std::fabs(ez * rect.dirX - ex * rect.dirZ) > rect.halfWidth)
                continue;
            uint8_t& texelClass = raster[size_t(r) * res + size_t(q)];
            if (!spare || !sparedClass(texelClass))
                texelClass = cls;
        }
}

void SkyVisibilityJob::run() const
{
    const int reach = int(reachCells);
    for (uint32_t j = thread; j < plan.rows; j += count)
        for (uint32_t i = 0; i < plan.columns; ++i) {
            const size_t index = size_t(j) * plan.columns + i;
            const uint8_t cls = plan.cellClass[index];
            if (cls == uint8_t(PlanCell::outside) || cls == uint8_t(PlanCell::water) || raise[index] > 0)
                continue;
            float sum = 0;
            for (int m = 0; m < 8; ++m) {
                const float a = float(m) * std::numbers::pi_v<float> / 4;
                float tangent = 0;
                for (int s = 1; s <= reach; ++s) {
                    const long c = long(i) + std::lround(float(s) * std::cos(a));
                    const long r = long(j) + std::lround(float(s) * std::sin(a));
                    if (c < 0 || r < 0 || c >= long(plan.columns) || r >= long(plan.rows))
                        break;
                    const float h = raise[size_t(r) * plan.columns + size_t(c)];
                    if (h > 0)
                        tangent = std::max(tangent, h / (float(s) * plan.cell));
                }
                sum += tangent / std::sqrt(tangent * tangent + 1);
            }
            sky[index] = std::clamp(1 - sum / 8, 0.0f, 1.0f);
        }
}

uint8_t GroundSliceJob::townClass(float x, float z) const
{
    const CityPlan& p = plan;
    const float edge = designer.edgeSecond ? designer.edgeSecond(x, z) : 1.0f;
    if (designer.inDowntown(x, z))
        return kPavedLight;
    const float fc = std::floor((x - p.originX) / p.cell), fr = std::floor((z - p.originZ) / p.cell);
    const size_t i = size_t(fr) * p.columns + size_t(fc); // the caller's point lies on the grid
    if (!p.groundMarks.empty() && i < p.groundMarks.size() && p.groundMarks[i] != 0)
        return kPavedLight;
    if (i < p.turnMask.size() && p.turnMask[i] != 0)
        return kGravelGrass;
    const float w = designer.downtownAt(x, z) * (edge * 0.65f + 0.35f);
    return w >= p.pavedLevel ? kPavedLight : w >= p.halfPavedLevel ? kPavedDark : kGravelGrass;
}

void GroundSliceJob::run() const
{
    const CityPlan& p = plan;
    const TerrainSet& terrain = *designer.terrain;
    const uint32_t d = p.groundRes;
    const size_t area = size_t(d) * d;
    std::vector<uint8_t> raster(area, 0);
    std::vector<uint8_t> planClass(area, 0);
    for (size_t c = thread; c < p.cityCells.size(); c += count) {
        const CityCell& cell = p.cityCells[c];
        const float originX = float(terrain.origin_x + cell.column) * cellMetres;
        const float originZ = float(terrain.origin_z + cell.row) * cellMetres;
        const float texel = cellMetres / float(d);
        const SliceRectPainter painter{raster, d, originX, originZ, texel};
        const auto pointOf = [&](uint32_t q, uint32_t r) {
            return std::pair{originX + (float(q) + 0.5f) * texel, originZ + (float(r) + 0.5f) * texel};
        };

        // The class of every texel from the plan's cells, the plazas and the stadiums.
        for (uint32_t r = 0; r < d; ++r)
            for (uint32_t q = 0; q < d; ++q) {
                const auto [x, z] = pointOf(q, r);
                const uint8_t k = uint8_t(designer.cellClassAt(x, z));
                uint8_t cls = kGrass;
                switch (k) {
                case 0:
                case 3:
                case 9:
                case 10: cls = kGrass; break;
                case 2: cls = kTerrainTexture; break;
                case 4:
                case 5: cls = kTitleAsphalt; break;
                case 6:
                case 7: cls = kPavedLight; break;
                case 8: cls = kStonePaving; break;
                default: cls = townClass(x, z); break;
                }
                for (size_t a = 0; a + 5 <= p.plazas.size(); a += 5) {
                    const float dx = std::max({p.plazas[a] - x, 0.0f, x - p.plazas[a + 2]});
                    const float dz = std::max({p.plazas[a + 1] - z, 0.0f, z - p.plazas[a + 3]});
                    const float distance = std::hypot(dx, dz), radius = p.plazas[a + 4];
                    if (distance <= radius) {
                        if (cls != kTerrainTexture && cls != kTitleAsphalt)
                            cls = kPavedLight;
                    } else if (distance <= radius + 2 * p.cell && cls == kPavedLight && k == 6)
                        cls = kGrass;
                }
                if (k == 6)
                    for (const StadiumSite& site : p.stadiums) {
                        const StadiumShape shape = stadiumShape(site.seed);
                        const float dx = x - site.x, dz = z - site.z;
                        const float along = std::fabs(site.facingCos * dx + site.facingSin * dz);
                        const float across = std::fabs(site.facingCos * dz - site.facingSin * dx);
                        const float e = shape.exponent, o = shape.siteOffset + kStadiumMargin;
                        if (std::pow(across / (o + shape.halfWidth), e) + std::pow(along / (o + shape.halfLength), e) >
                            1)
                            continue;
                        const float i = shape.apronOffset;
                        cls = std::pow(across / (i + shape.halfWidth), e) +
                                          std::pow(along / (i + shape.halfLength), e) <=
                                      1
                                  ? kPavedLight
                                  : kStadiumRing;
                        break;
                    }
                raster[size_t(r) * d + q] = cls;
                planClass[size_t(r) * d + q] = k;
            }

        // The lots of the buildings round about, then the streets and their pavements.
        const TerrainSet& t = terrain;
        for (int32_t row = cell.row - 1; row <= cell.row + 1; ++row)
            for (int32_t column = cell.column - 1; column <= cell.column + 1; ++column) {
                if (column < 0 || row < 0 || uint32_t(column) >= t.grid_width || uint32_t(row) >= t.grid_height)
                    continue;
                const size_t at = size_t(row) * t.grid_width + size_t(column);
                if (at >= p.cityCellIndex.size() || p.cityCellIndex[at] < 0 ||
                    size_t(p.cityCellIndex[at]) >= p.cityCells.size())
                    continue;
                const CityCell& near = p.cityCells[size_t(p.cityCellIndex[at])];
                for (uint32_t b = near.firstBuilding;
                     b < near.firstBuilding + near.buildingCount && b < p.buildings.size(); ++b) {
                    const PlanBuilding& lot = p.buildings[b];
                    painter.paint({lot.lotX, lot.lotZ, lot.lotHalfLength, lot.lotHalfWidth, lot.dirX, lot.dirZ},
                                  lot.bytes[2], true);
                }
            }
        for (uint32_t r = 0; r < d; ++r)
            for (uint32_t q = 0; q < d; ++q) {
                uint8_t& cls = raster[size_t(r) * d + q];
                const uint8_t k = planClass[size_t(r) * d + q];
                if (cls == kTerrainTexture || cls == kTitleAsphalt || k == 9 || k == 10)
                    continue;
                // Named copies, as a lambda may not capture structured bindings on every compiler.
                const auto [px, pz] = pointOf(q, r);
                const float x = px, z = pz;
                float least = 1e30f;
                int kind = -1;
                designer.lineSegments.forEachInBox(
                    x - kStreetReach, z - kStreetReach, x + kStreetReach, z + kStreetReach, [&](uint32_t id) {
                        const uint32_t s = designer.lineSegments.itemFirst[id];
                        const uint32_t j = designer.lineSegments.itemSecond[id];
                        if (s >= p.streets.size() || !p.streets[s].live ||
                            size_t(j) + 1 >= p.streets[s].points.size() / 2)
                            return false;
                        const float* a = &p.streets[s].points[2 * size_t(j)];
                        const float e = nearestOnSegment(x, z, a[0], a[1], a[2], a[3]).distance -
                                        p.streets[s].width * 0.5f;
                        if (e < least) {
                            least = e;
                            kind = p.streets[s].kind;
                        }
                        return false;
                    });
                if (least <= 0)
                    cls = kCarriageway;
                else if ((kind < 0 ? kNoStreetKerb : streetKindClearance(uint8_t(kind))) >= least)
                    cls = kPavement;
            }

        // The buildings' own bases and the park paths over everything.
        for (uint32_t b = cell.firstBuilding; b < cell.firstBuilding + cell.buildingCount && b < p.buildings.size();
             ++b) {
            const PlanBuilding& s = p.buildings[b];
            painter.paint({s.x, s.z, s.halfLength, s.halfWidth, s.dirX, s.dirZ}, kBuildingBase, false);
        }
        for (const std::vector<float>& line : p.pavedLines)
            for (size_t k = 0; k + 3 < line.size(); k += 2) {
                const float x0 = line[k], z0 = line[k + 1], x1 = line[k + 2], z1 = line[k + 3];
                if (std::max(x0, x1) < originX - kPavedLineReach ||
                    std::min(x0, x1) > originX + cellMetres + kPavedLineReach ||
                    std::max(z0, z1) < originZ - kPavedLineReach ||
                    std::min(z0, z1) > originZ + cellMetres + kPavedLineReach)
                    continue;
                const float length = std::hypot(x1 - x0, z1 - z0);
                if (length < 0.001f)
                    continue;
                painter.paint({(x0 + x1) / 2, (z0 + z1) / 2, length / 2 + 1, pathWidth / 2, (x1 - x0) / length,
                               (z1 - z0) / length},
                              kPavement, false);
            }

        uint8_t* out = slices.data() + c * 2 * area;
        std::copy(raster.begin(), raster.end(), out);
        const int lastColumn = std::max(int(p.columns) - 2, 0), lastRow = std::max(int(p.rows) - 2, 0);
        for (uint32_t r = 0; r < d; ++r)
            for (uint32_t q = 0; q < d; ++q) {
                const auto [x, z] = pointOf(q, r);
                const float u = (x - p.originX) / p.cell - 0.5f, v = (z - p.originZ) / p.cell - 0.5f;
                const int i0 = std::clamp(int(std::floor(u)), 0, lastColumn);
                const int j0 = std::clamp(int(std::floor(v)), 0, lastRow);
                const int i1 = std::min(i0 + 1, int(p.columns) - 1), j1 = std::min(j0 + 1, int(p.rows) - 1);
                const float fu = std::clamp(u - float(i0), 0.0f, 1.0f), fv = std::clamp(v - float(j0), 0.0f, 1.0f);
                const auto at = [&](int i, int j) { return sky[size_t(j) * p.columns + size_t(i)]; };
                const float blend = (at(i0, j0) * (1 - fu) + at(i1, j0) * fu) * (1 - fv) +
                                    (at(i0, j1) * (1 - fu) + at(i1, j1) * fu) * fv;
                out[area + size_t(r) * d + q] = uint8_t(std::clamp(blend * 255 + 0.5f, 0.0f, 255.0f));
            }
    }
}

void CityDesigner::bakeGroundSlices()
{
    CityPlan& p = *plan;
    const uint32_t d = params->groundRes;
    p.groundRes = d;
    p.groundSlices.assign(size_t(2) * d * d * p.cityCells.size(), 0);
    const size_t cells = size_t(p.columns) * p.rows;
    if (cells == 0 || p.cellClass.size() < cells || terrain == nullptr || d == 0)
        return;

    std::vector<float> raise(cells, 0);
    for (const PlanBuilding& b : p.buildings)
        stampRectMax({b.x, b.z, b.halfLength, b.halfWidth, b.dirX, b.dirZ}, raise, b.height + kRaiseOverBuilding);
    for (const TitleTower& t : towers)
        stampRectMax({t.x, t.z, t.halfAlong, t.halfAcross, t.dirX, t.dirZ}, raise, t.height);
    std::vector<float> sky(cells, 1);
    const uint32_t reach = uint32_t(std::max(1, int(params->shadeReach / p.cell)));

    const unsigned n = std::clamp(workerThreads(), 1u, kMostThreads);
    fanOut(n, [&](unsigned k, unsigned count) { SkyVisibilityJob{k, count, p, raise, reach, sky}.run(); });
    const float cellMetres = terrain->cell * units;
    fanOut(n, [&](unsigned k, unsigned count) {
        GroundSliceJob{k, count, p, *this, cellMetres, params->pathWidth, p.groundSlices, sky}.run();
    });
}

} // namespace qv
