#include "world/city/design/city_designer.h"
#include "world/city/plan/classify_steps.h"
#include "world/grid/distance_field.h"
#include "world/grid/grid_ops.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {
namespace {

// The cells of each label (index 0 the unlabelled).
std::vector<uint64_t> regionSizes(const std::vector<int32_t>& labels, uint32_t count)
{
    std::vector<uint64_t> sizes(size_t(count) + 1, 0);
    for (int32_t label : labels)
        ++sizes[size_t(label)];
    return sizes;
}

} // namespace

// The area of a number of plan cells in square kilometres and in hectares.
float cellsKm2(const CityPlan& plan, uint64_t cells)
{
    return float(double(cells) * plan.cell * plan.cell / 1e6);
}
float cellsHa(const CityPlan& plan, uint64_t cells)
{
    return float(double(cells) * plan.cell * plan.cell / 1e4);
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

// The areas of the city's land and parks.
void measureAreas(CityPlan& plan)
{
    const auto count = [&](PlanCell c) {
        return uint64_t(std::count(plan.cellClass.begin(), plan.cellClass.end(), uint8_t(c)));
    };
    plan.stats.landKm2 += cellsKm2(plan, count(PlanCell::land));
    plan.stats.parksKm2 += cellsKm2(plan, count(PlanCell::park));
}

} // namespace qv
