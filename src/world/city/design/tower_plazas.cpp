// Plazas round the title's towers that the plan file names.

#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint8_t kMaterialTower = 2;

} // namespace

void CityDesigner::plazasRoundTowers()
{
    if (city == nullptr || terrain == nullptr || city->kindMaterial.empty())
        return;
    CityPlan& p = *plan;
    const TerrainSet& t = *terrain;
    const int64_t w = p.columns, h = p.rows;
    if (w == 0 || h == 0 || p.cellClass.size() < size_t(w * h) || t.map.size() < size_t(t.grid_width) * t.grid_height)
        return;
    const float margin = params->plazaMargin;
    const auto pad = int64_t(std::ceil(margin / p.cell)) + 1;
    const int64_t c = params->cellsPerTerrainCell;
    uint32_t turned = 0;
    for (int32_t z = p.cityRowMin; z <= p.cityRowMax; ++z)
        for (int32_t x = p.cityColumnMin; x <= p.cityColumnMax; ++x) {
            if (x < 0 || z < 0 || uint32_t(x) >= t.grid_width || uint32_t(z) >= t.grid_height)
                continue;
            const uint32_t id = t.mapKind(uint32_t(x), uint32_t(z));
            if (id >= city->kindMaterial.size() || city->kindMaterial[id] != kMaterialTower)
                continue;
            const int64_t mx = c * (x - terrainColumn0), mz = c * (z - terrainRow0);
            // The footprint: the title's ground in the tower's own square.
            int64_t first = w, last = -1, top = h, bottom = -1;
            for (int64_t row = std::max<int64_t>(mz, 0); row < std::min(mz + c, h); ++row)
                for (int64_t column = std::max<int64_t>(mx, 0); column < std::min(mx + c, w); ++column)
                    if (p.cellClass[size_t(row * w + column)] == uint8_t(PlanCell::titleGround)) {
                        first = std::min(first, column);
                        last = std::max(last, column);
                        top = std::min(top, row);
                        bottom = std::max(bottom, row);
                    }
            if (last < 0)
                continue;
            const float x0 = p.originX + float(first) * p.cell, x1 = p.originX + float(last + 1) * p.cell;
            const float z0 = p.originZ + float(top) * p.cell, z1 = p.originZ + float(bottom + 1) * p.cell;
            p.plazas.insert(p.plazas.end(), {x0, z0, x1, z1, margin});
            for (int64_t row = std::max<int64_t>(mz - pad, 0); row < std::min(mz + c + pad, h); ++row)
                for (int64_t column = std::max<int64_t>(mx - pad, 0); column < std::min(mx + c + pad, w); ++column) {
                    const float px = p.originX + (float(column) + 0.5f) * p.cell;
                    const float pz = p.originZ + (float(row) + 0.5f) * p.cell;
                    const float dx = std::max({x0 - px, px - x1, 0.0f}), dz = std::max({z0 - pz, pz - z1, 0.0f});
                    uint8_t& cls = p.cellClass[size_t(row * w + column)];
                    if (std::hypot(dx, dz) <= p.cell / 2 + margin &&
                        (cls == uint8_t(PlanCell::land) || cls == uint8_t(PlanCell::park))) {
                        cls = uint8_t(PlanCell::built);
                        ++turned;
                    }
                }
            ++p.stats.towerPlazas;
        }
    p.stats.towerPlazasHa = p.cell * p.cell * float(turned) / 10000;
}

} // namespace qv
