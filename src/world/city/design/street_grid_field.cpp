// The street grid's coarse fields: its orientation and the downtown intensity.

#include "world/city/design/city_designer.h"
#include "world/grid/grid_ops.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

// The coarse cell of a point by truncation toward zero; false off the grid.
bool coarseCell(const CityPlan& p, float x, float z, size_t& index)
{
    const float fx = (x - p.originX) / p.gridCell, fz = (z - p.originZ) / p.gridCell;
    if (!(fx > -1.0f && fz > -1.0f && fx < float(p.gridColumns) && fz < float(p.gridRows)))
        return false;
    index = size_t(int64_t(fz)) * p.gridColumns + size_t(int64_t(fx));
    return true;
}

// Orientations add in four-fold form, so directions a right angle apart agree.
struct FourFold {
    std::vector<float> c, s, w;

    explicit FourFold(size_t n) : c(n, 0), s(n, 0), w(n, 0) {}
    void add(size_t i, float theta, float weight)
    {
        c[i] += weight * std::cos(4 * theta);
        s[i] += weight * std::sin(4 * theta);
        w[i] += weight;
    }
    void smooth(uint32_t width, uint32_t height, float sigma)
    {
        smoothGrid(c, width, height, sigma);
        smoothGrid(s, width, height, sigma);
        smoothGrid(w, width, height, sigma);
    }
    float largestWeight() const { return std::max(*std::max_element(w.begin(), w.end()), 1e-9f); }
};

} // namespace

void CityDesigner::orientStreetGrid()
{
    CityPlan& p = *plan;
    const uint32_t m = std::max<uint32_t>(1, params->cellMultiple);
    p.gridColumns = (p.columns + m - 1) / m;
    p.gridRows = (p.rows + m - 1) / m;
    p.gridCell = float(m) * p.cell;
    const uint32_t gw = p.gridColumns, gh = p.gridRows;
    const size_t n = size_t(gw) * gh;
    p.gridAngle.assign(n, 0);
    p.gridConfidence.assign(n, 0);
    gridCos4.assign(n, 1);
    gridSin4.assign(n, 0);
    if (n == 0)
        return;

    // The share of water, park and landmark cells in each coarse cell.
    std::vector<float> share(n, 0);
    for (uint32_t j = 0; j < gh; ++j)
        for (uint32_t i = 0; i < gw; ++i) {
            uint32_t counted = 0, edge = 0;
            for (uint32_t r = j * m; r < std::min(p.rows, j * m + m); ++r)
                for (uint32_t c = i * m; c < std::min(p.columns, i * m + m); ++c) {
                    const size_t k = size_t(r) * p.columns + c;
                    if (k >= p.cellClass.size())
                        continue;
                    ++counted;
                    const auto cls = PlanCell(p.cellClass[k]);
                    edge += cls == PlanCell::water || cls == PlanCell::park || cls == PlanCell::landmark;
                }
            share[size_t(j) * gw + i] = counted ? float(edge) / float(counted) : 0.0f;
        }
    smoothGrid(share, gw, gh, 1.5f);

    // The edges' field: the share's gradient runs across an edge, the grid along and across it.
    FourFold edges(n);
    for (uint32_t j = 1; j + 1 < gh; ++j)
        for (uint32_t i = 1; i + 1 < gw; ++i) {
            const size_t k = size_t(j) * gw + i;
            const float gx = 0.5f * (share[k + 1] - share[k - 1]);
            const float gz = 0.5f * (share[k + gw] - share[k - gw]);
            const float mag = gx * gx + gz * gz;
            if (mag >= 1e-8f)
                edges.add(k, std::atan2(gz, gx), mag);
        }
    edges.smooth(gw, gh, params->featureFieldRadius / p.gridCell);
    const float m1 = edges.largestWeight();

    // The title's field: its towers and its streets.
    FourFold title(n);
    size_t k = 0;
    for (const TitleTower& t : towers)
        if (coarseCell(p, t.x, t.z, k))
            title.add(k, std::atan2(t.dirZ, t.dirX), std::min(1.0f, t.halfAlong * t.halfAcross / 900));
    for (const TitleStreet& s : titleStreets) {
        const float dx = s.x1 - s.x0, dz = s.z1 - s.z0;
        const int samples = std::max(1, int(std::hypot(dx, dz) / 60));
        const float theta = std::atan2(dz, dx);
        for (int e = 0; e <= samples; ++e) {
            const float t = float(e) / float(samples);
            if (coarseCell(p, s.x0 + t * dx, s.z0 + t * dz, k))
                title.add(k, theta, 0.5f);
        }
    }
    title.smooth(gw, gh, params->titleFieldRadius / p.gridCell);
    const float m2 = title.largestWeight();

    const float jitter = 2 * params->gridJitterDeg * std::numbers::pi_v<float> / 180;
    const bool turns = !p.turnMask.empty();
    for (uint32_t j = 0; j < gh; ++j)
        for (uint32_t i = 0; i < gw; ++i) {
            k = size_t(j) * gw + i;
            const float cx = p.originX + (float(i) + 0.5f) * p.gridCell;
            const float cz = p.originZ + (float(j) + 0.5f) * p.gridCell;
            const float c = edges.c[k] / m1 + 0.8f * title.c[k] / m2;
            const float s = edges.s[k] / m1 + 0.8f * title.s[k] / m2;
            const float w = edges.w[k] / m1 + 0.8f * title.w[k] / m2;
            const float noise = warpedNoise(cx / params->gridNoiseScale, cz / params->gridNoiseScale,
                                            params->seed ^ 0xB6u);
            const float phi = 4 * noise * jitter;
            const float c2 = c + 0.06f * std::cos(phi), s2 = s + 0.06f * std::sin(phi);
            float angle = std::atan2(s2, c2) / 4;
            p.gridConfidence[k] = std::clamp(std::hypot(c2, s2) / std::max(w + 0.06f, 1e-6f), 0.0f, 1.0f);
            if (turns) {
                const uint32_t column = std::min(m / 2 + i * m, p.columns - 1);
                const uint32_t row = std::min(m / 2 + j * m, p.rows - 1);
                const size_t cellIndex = size_t(row) * p.columns + column;
                if (cellIndex < p.turnMask.size() && p.turnMask[cellIndex] != 0)
                    angle += warpedNoise(cx / 600, cz / 600, params->seed ^ 0x7111Au) * params->turnAmplitude;
            }
            p.gridAngle[k] = angle;
            gridCos4[k] = std::cos(4 * angle);
            gridSin4[k] = std::sin(4 * angle);
        }
}

void CityDesigner::buildDowntownField()
{
    CityPlan& p = *plan;
    const uint32_t m = std::max<uint32_t>(1, params->cellMultiple);
    const uint32_t gw = p.gridColumns, gh = p.gridRows;
    const size_t n = size_t(gw) * gh;
    p.downtown.assign(n, 0);
    if (n == 0)
        return;
    std::vector<float> d(n, 0);
    size_t k = 0;
    for (const TitleTower& t : towers)
        if (t.height >= 40 && coarseCell(p, t.x, t.z, k))
            d[k] += t.height;
    smoothGrid(d, gw, gh, params->downtownRadius / p.gridCell);

    std::vector<float> onLand;
    for (uint32_t j = 0; j < gh && p.columns > 0 && p.rows > 0; ++j)
        for (uint32_t i = 0; i < gw; ++i) {
            const size_t corner = size_t(std::min(j * m, p.rows - 1)) * p.columns + std::min(i * m, p.columns - 1);
            if (corner < p.cellClass.size() && PlanCell(p.cellClass[corner]) == PlanCell::land)
                onLand.push_back(d[size_t(j) * gw + i]);
        }
    float scale = 1;
    if (!onLand.empty()) {
        std::sort(onLand.begin(), onLand.end());
        scale = std::max(onLand[size_t(float(onLand.size()) * 0.97f)], 1e-6f);
    }
    for (size_t e = 0; e < n; ++e)
        p.downtown[e] = std::clamp(d[e] / scale, 0.0f, 1.0f);
}

float CityDesigner::gridAngleAt(float x, float z) const
{
    const CityPlan& p = *plan;
    const size_t n = size_t(p.gridColumns) * p.gridRows;
    // The blend reads a cell and its next neighbours: a grid narrower than two cells has none.
    if (p.gridColumns < 2 || p.gridRows < 2 || gridCos4.size() < n || gridSin4.size() < n || !(p.gridCell > 0))
        return 0;
    const float gx = (x - p.originX) / p.gridCell - 0.5f, gz = (z - p.originZ) / p.gridCell - 0.5f;
    if (!std::isfinite(gx) || !std::isfinite(gz))
        return 0;
    const int i = int(std::clamp(std::floor(gx), 0.0f, float(p.gridColumns - 2)));
    const int j = int(std::clamp(std::floor(gz), 0.0f, float(p.gridRows - 2)));
    const float tx = std::clamp(gx - float(i), 0.0f, 1.0f), tz = std::clamp(gz - float(j), 0.0f, 1.0f);
    const auto at = [&](const std::vector<float>& g, int a, int b) { return g[size_t(b) * p.gridColumns + size_t(a)]; };
    const auto blend = [&](const std::vector<float>& g) {
        return (1 - tx) * (1 - tz) * at(g, i, j) + tx * (1 - tz) * at(g, i + 1, j) + (1 - tx) * tz * at(g, i, j + 1) +
               tx * tz * at(g, i + 1, j + 1);
    };
    return std::atan2(blend(gridSin4), blend(gridCos4)) / 4;
}

float CityDesigner::densityAt(float x, float z) const
{
    const CityPlan& p = *plan;
    if (p.cell > 0 && p.columns > 0 && p.rows > 0 && !p.downtownMask.empty()) {
        const float fc = std::floor((x - p.originX) / p.cell), fr = std::floor((z - p.originZ) / p.cell);
        if (fc >= 0 && fr >= 0 && fc < float(p.columns) && fr < float(p.rows)) {
            const size_t index = size_t(fr) * p.columns + size_t(fc);
            if (index < p.downtownMask.size() && p.downtownMask[index] != 0)
                return 1;
        }
    }
    const size_t n = size_t(p.gridColumns) * p.gridRows;
    if (n == 0 || p.downtown.size() < n || !(p.gridCell > 0))
        return 0;
    const float fx = std::clamp((x - p.originX) / p.gridCell, 0.0f, float(p.gridColumns - 1));
    const float fz = std::clamp((z - p.originZ) / p.gridCell, 0.0f, float(p.gridRows - 1));
    if (!std::isfinite(fx) || !std::isfinite(fz))
        return 0;
    return p.downtown[size_t(fz) * p.gridColumns + size_t(fx)];
}

} // namespace qv
