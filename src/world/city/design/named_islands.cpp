#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/classify_steps.h"
#include "world/city/plan/plan_regions.h"
#include "world/grid/distance_field.h"
#include "world/grid/grid_ops.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv {
namespace {

// The centre of plan cell i, metres.
std::pair<float, float> cellCentre(const CityPlan& plan, size_t i)
{
    return {plan.originX + (float(i % plan.columns) + 0.5f) * plan.cell,
            plan.originZ + (float(i / plan.columns) + 0.5f) * plan.cell};
}

} // namespace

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

} // namespace qv
