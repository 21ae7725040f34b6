// The seeds from which the street passes grow a town's grid on each large region of land.

#include "world/city/design/city_designer.h"
#include "world/grid/distance_field.h"
#include "world/grid/grid_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

void CityDesigner::townSeeds(std::vector<float>& rays)
{
    CityPlan& p = *plan;
    const uint32_t w = p.columns, h = p.rows;
    const size_t n = size_t(w) * h;
    p.stats.townSeedRegions = 0;
    if (n == 0 || p.cellClass.size() < n)
        return;
    std::vector<uint8_t> open(n), closed(n);
    for (size_t k = 0; k < n; ++k) {
        open[k] = p.cellClass[k] == uint8_t(PlanCell::land) || p.cellClass[k] == uint8_t(PlanCell::underDeck);
        closed[k] = !open[k];
    }
    std::vector<int32_t> labels;
    const uint32_t count = labelRegions(open, w, h, labels);
    std::vector<float> depth;
    distanceField(closed, w, h, depth);
    struct Region {
        int32_t label = 0;
        uint32_t cells = 0;
        float deepest = -1;
        size_t deepestCell = 0;
    };
    std::vector<Region> regions(count + 1);
    for (size_t k = 0; k < n; ++k) {
        const int32_t l = labels[k];
        if (l <= 0)
            continue;
        Region& r = regions[size_t(l)];
        r.label = l;
        ++r.cells;
        if (depth[k] > r.deepest) {
            r.deepest = depth[k];
            r.deepestCell = k;
        }
    }
    std::vector<Region> kept;
    for (uint32_t l = 1; l <= count; ++l)
        if (double(regions[l].cells) * p.cell * p.cell >= double(params->townMinKm2) * 1e6)
            kept.push_back(regions[l]);
    std::sort(kept.begin(), kept.end(), [](const Region& a, const Region& b) {
        return a.cells != b.cells ? a.cells > b.cells : a.label > b.label;
    });
    p.stats.townSeedRegions = uint32_t(kept.size());
    for (const Region& r : kept) {
        const float x = p.originX + (float(r.deepestCell % w) + 0.5f) * p.cell;
        const float z = p.originZ + (float(r.deepestCell / w) + 0.5f) * p.cell;
        const float theta = gridAngleAt(x, z);
        float phi = theta, best = -2;
        for (int k = 0; k < 4; ++k) {
            const float a = theta + float(k) * std::numbers::pi_v<float> / 2;
            if (std::cos(a) > best) {
                best = std::cos(a);
                phi = a;
            }
        }
        rays.insert(rays.end(), {x, z, std::cos(phi), std::sin(phi), x, z, -std::sin(phi), std::cos(phi)});
    }
}

} // namespace qv
