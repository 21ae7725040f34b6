// Streets that follow the water, large parks, the title's ground and the city's edge at a
// fixed distance from them.

#include "world/city/design/city_designer.h"
#include "world/city/plan/contour_tracer.h"
#include "world/city/plan/polyline.h"
#include "world/grid/distance_field.h"
#include "world/grid/grid_ops.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kLeastRun = 120; // metres of a run over open land that is laid

struct OffsetPass {
    PlanCell region;
    bool withLandmarks;
    float leastHa; // 0 keeps every region
    bool onlyAtBorder;
    float offset;
    uint8_t kind;
    float width;
};

// Clears the mask's regions that touch no border of the grid.
void keepBorderRegions(std::vector<uint8_t>& mask, uint32_t w, uint32_t h)
{
    std::vector<int32_t> labels;
    const uint32_t count = labelRegions(mask, w, h, labels);
    std::vector<uint8_t> atBorder(count + 1, 0);
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c)
            if (r == 0 || c == 0 || r + 1 == h || c + 1 == w)
                atBorder[size_t(labels[size_t(r) * w + c])] = 1;
    for (size_t k = 0; k < mask.size(); ++k)
        if (!atBorder[size_t(labels[k])])
            mask[k] = 0;
}

// Clears the mask's regions smaller than the area.
void keepLargeRegions(std::vector<uint8_t>& mask, uint32_t w, uint32_t h, float cell, float leastHa)
{
    std::vector<int32_t> labels;
    const uint32_t count = labelRegions(mask, w, h, labels);
    std::vector<uint32_t> cells(count + 1, 0);
    for (int32_t l : labels)
        ++cells[size_t(l)];
    for (size_t k = 0; k < mask.size(); ++k)
        if (labels[k] > 0 && float(cells[size_t(labels[k])]) * cell * cell < leastHa * 10000)
            mask[k] = 0;
}

} // namespace

void CityDesigner::layOffsetStreets()
{
    CityPlan& p = *plan;
    const uint32_t w = p.columns, h = p.rows;
    const size_t n = size_t(w) * h;
    if (n == 0 || p.cellClass.size() < n)
        return;
    const CityDesignParams& q = *params;
    const OffsetPass passes[] = {
        {PlanCell::water, false, 0, false, q.quayOffset, 1, q.quayWidth},
        {PlanCell::park, true, q.parkEdgeMinHa, false, q.edgeOffset, 2, q.edgeWidth},
        {PlanCell::titleGround, false, q.titleEdgeMinHa, false, q.edgeOffset, 2, q.edgeWidth},
        {PlanCell::outside, false, 0, true, q.ringOffset, 5, q.ringWidth},
    };
    for (const OffsetPass& pass : passes) {
        std::vector<uint8_t> mask(n);
        for (size_t k = 0; k < n; ++k)
            mask[k] = p.cellClass[k] == uint8_t(pass.region) ||
                      (pass.withLandmarks && p.cellClass[k] == uint8_t(PlanCell::landmark));
        if (pass.onlyAtBorder)
            keepBorderRegions(mask, w, h);
        if (pass.leastHa > 0)
            keepLargeRegions(mask, w, h, p.cell, pass.leastHa);
        std::vector<float> distance;
        distanceField(mask, w, h, distance);
        std::vector<std::vector<float>> contours;
        traceContours(distance, w, h, pass.offset / p.cell, p.originX, p.originZ, p.cell, contours);

        const auto lay = [&](std::vector<float>& run) {
            if (run.size() >= 4 && polylineLength(run) >= kLeastRun) {
                simplifyPolyline(run, 1.5f);
                StreetLine line;
                const size_t points = run.size() / 2;
                line.noEnds = points >= 3 &&
                              std::hypot(run[0] - run[2 * points - 2], run[1] - run[2 * points - 1]) < 2 * p.cell;
                line.points = run;
                line.kind = pass.kind;
                line.width = pass.width;
                line.live = true;
                addLine(std::move(line));
            }
            run.clear();
        };
        for (const std::vector<float>& contour : contours) {
            std::vector<float> run;
            for (size_t i = 0; i + 1 < contour.size(); i += 2) {
                const PlanCell k = cellClassAt(contour[i], contour[i + 1]);
                if (k == PlanCell::land || k == PlanCell::underDeck || (corridorsOpen && k == PlanCell::corridor))
                    run.insert(run.end(), {contour[i], contour[i + 1]});
                else
                    lay(run);
            }
            lay(run);
        }
    }
}

} // namespace qv
