// The title's set pieces that the plan file replaces: stadium candidates and block areas.

#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/grid/distance_field.h"
#include "world/grid/grid_ops.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint8_t kReplacedByBlock = 1;
constexpr float kLeastSiteArea = 40000; // square metres of a stadium piece that makes a site
constexpr float kLeastFaceHeight = 3;   // metres a face must rise above its kind's base

// Draws one marked terrain cell's tall faces and its towers and blocks into the grid.
void drawSetPiece(const CityDesigner& d, const TerrainKind& model, const CityKind& kind, float cx, float cz,
                  std::vector<float>& grid)
{
    const float u = d.units;
    const TriangleStamp triangles{*d.plan, grid};
    for (const TerrainQuad& face : model.quads) {
        float h = 0;
        bool inside = true;
        std::array<float, 8> xz{};
        for (size_t c = 0; c < 4; ++c) {
            if (face.corners[c] >= model.vertices.size()) {
                inside = false;
                break;
            }
            const auto& v = model.vertices[face.corners[c]];
            h = std::max(h, (kind.base - float(v[1])) * u);
            xz[2 * c] = (float(v[0]) + cx) * u;
            xz[2 * c + 1] = (float(v[2]) + cz) * u;
        }
        if (!inside || !(h > kLeastFaceHeight))
            continue;
        triangles.stamp(xz[0], xz[1], xz[2], xz[3], xz[4], xz[5], h);
        triangles.stamp(xz[4], xz[5], xz[2], xz[3], xz[6], xz[7], h);
    }
    const CitySet& city = *d.city;
    const uint64_t end = std::min<uint64_t>(uint64_t(kind.firstBuilding) + kind.buildingCount, city.buildings.size());
    for (uint64_t i = kind.firstBuilding; i < end; ++i) {
        const CityBuilding& b = city.buildings[size_t(i)];
        if (!(b.height > 0) || b.style >= city.styles.size())
            continue;
        const uint8_t arch = city.styles[b.style].arch;
        if (arch != kArchTower && arch != kArchBlock)
            continue;
        d.stampRectMax({(b.x + cx) * u, (b.z + cz) * u, b.halfWidth * u, b.halfDepth * u, b.axisX, b.axisZ}, grid,
                       b.height * u);
    }
}

// The Euclidean distance in cells to the nearest seed cell.
std::vector<float> cellDistance(const std::vector<uint8_t>& seeds, uint32_t width, uint32_t height)
{
    std::vector<float> out;
    distanceField(seeds, width, height, out);
    return out;
}

} // namespace

void CityDesigner::replaceSetPieces()
{
    if (city == nullptr || terrain == nullptr || city->replaced.empty())
        return;
    CityPlan& p = *plan;
    const size_t n = size_t(p.columns) * p.rows;
    if (n == 0 || p.cellClass.size() < n)
        return;
    std::vector<float> block(n, 0), stadium(n, 0);
    const TerrainSet& t = *terrain;
    const bool mapped = t.map.size() >= size_t(t.grid_width) * t.grid_height;
    for (int32_t z = p.cityRowMin; mapped && z <= p.cityRowMax; ++z)
        for (int32_t x = p.cityColumnMin; x <= p.cityColumnMax; ++x) {
            if (x < 0 || z < 0 || uint32_t(x) >= t.grid_width || uint32_t(z) >= t.grid_height)
                continue;
            const uint32_t m = t.mapKind(uint32_t(x), uint32_t(z));
            if (m == 0 || m >= city->replaced.size() || city->replaced[m] == 0 || m > t.kinds.size() ||
                m >= city->kindMap.size() || city->kindMap[m] < 0 || size_t(city->kindMap[m]) >= city->kinds.size())
                continue;
            const float cx = (float(x + t.origin_x) + 0.5f) * t.cell;
            const float cz = (float(z + t.origin_z) + 0.5f) * t.cell;
            drawSetPiece(*this, t.kinds[m - 1], city->kinds[size_t(city->kindMap[m])], cx, cz,
                         city->replaced[m] == kReplacedByBlock ? block : stadium);
        }

    const auto openUp = [&](size_t k) {
        if (p.cellClass[k] == uint8_t(PlanCell::park) || p.cellClass[k] == uint8_t(PlanCell::titleGround))
            p.cellClass[k] = uint8_t(PlanCell::land);
        if (k < p.quietMask.size())
            p.quietMask[k] = 0;
    };

    // Stadium pieces: each region large enough is a candidate at its centroid, standing on the
    // ground there.
    if (std::any_of(stadium.begin(), stadium.end(), [](float v) { return v > 0; })) {
        std::vector<uint8_t> mask(n);
        for (size_t k = 0; k < n; ++k)
            mask[k] = stadium[k] > 0;
        std::vector<int32_t> labels;
        const uint32_t regions = labelRegions(mask, p.columns, p.rows, labels);
        std::vector<double> sumX(regions + 1, 0), sumZ(regions + 1, 0);
        std::vector<uint32_t> count(regions + 1, 0);
        for (size_t k = 0; k < n; ++k) {
            const int32_t r = labels[k];
            if (r <= 0)
                continue;
            sumX[size_t(r)] += p.originX + (double(k % p.columns) + 0.5) * p.cell;
            sumZ[size_t(r)] += p.originZ + (double(k / p.columns) + 0.5) * p.cell;
            ++count[size_t(r)];
            openUp(k);
        }
        for (uint32_t r = 1; r <= regions; ++r) {
            if (double(count[r]) * p.cell * p.cell < kLeastSiteArea)
                continue;
            const auto x = float(sumX[r] / count[r]), z = float(sumZ[r] / count[r]);
            // The ground's height stands in for a title kind's base, so a stadium on a cell
            // without one still stands on the ground.
            float base = groundHeight ? -groundHeight(x, z) / units : 0.0f;
            // The terrain cell under the centroid, -1 where a measure leaves none.
            const auto terrainCell = [&](float v, int32_t origin) {
                const double cellIndex = std::floor(double(v) / units / t.cell) - origin;
                return std::isfinite(cellIndex) && cellIndex >= 0 && cellIndex < 2e9 ? int32_t(cellIndex) : -1;
            };
            const int32_t kind = cityKindAt(terrainCell(x, t.origin_x), terrainCell(z, t.origin_z));
            if (kind >= 0 && size_t(kind) < city->kinds.size())
                base = city->kinds[size_t(kind)].base;
            p.stadiumSites.insert(p.stadiumSites.end(), {x, z, base});
        }
    }

    // Block pieces grow by the reach into the land round them.
    std::vector<uint8_t> seeds(n);
    for (size_t k = 0; k < n; ++k)
        seeds[k] = block[k] > 0;
    const std::vector<float> reach = cellDistance(seeds, p.columns, p.rows);
    std::vector<uint8_t> area(n);
    for (size_t k = 0; k < n; ++k) {
        const auto cls = PlanCell(p.cellClass[k]);
        area[k] = reach[k] * p.cell <= params->setPieceReach && cls != PlanCell::outside && cls != PlanCell::water &&
                  cls != PlanCell::corridor && cls != PlanCell::ramp;
    }
    std::vector<int32_t> labels;
    const uint32_t areas = labelRegions(area, p.columns, p.rows, labels);
    if (areas == 0)
        return;
    p.setPieceBlockId.assign(n, 0);
    p.setPieceBlockDepth.resize(n, 0);
    p.setPieceBlockHeight.resize(areas, 0);
    std::vector<uint8_t> outside(n);
    for (size_t k = 0; k < n; ++k)
        outside[k] = area[k] == 0;
    const std::vector<float> depth = cellDistance(outside, p.columns, p.rows);
    std::vector<float> deepest(areas + 1, 0);
    uint32_t cells = 0;
    for (size_t k = 0; k < n; ++k) {
        const int32_t r = labels[k];
        if (r <= 0)
            continue;
        p.setPieceBlockId[k] = uint16_t(r);
        p.setPieceBlockHeight[size_t(r) - 1] = std::max(p.setPieceBlockHeight[size_t(r) - 1], block[k]);
        deepest[size_t(r)] = std::max(deepest[size_t(r)], depth[k]);
        ++cells;
        openUp(k);
    }
    for (size_t k = 0; k < n; ++k)
        if (labels[k] > 0)
            p.setPieceBlockDepth[k] = std::clamp(depth[k] / std::max(deepest[size_t(labels[k])], 1.0f), 0.0f, 1.0f);
    p.stats.setPieceBlocks = areas;
    p.stats.setPieceHa = float(cells) * p.cell * p.cell / 10000;
}

} // namespace qv
