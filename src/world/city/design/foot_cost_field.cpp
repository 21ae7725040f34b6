#include "world/city/design/foot_cost_field.h"

#include "world/city/design/city_designer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

namespace qv {

namespace {

// Whether a blocked cell near the foot may still be crossed: in the window's zone, on ground
// that is not water, built, landmark or corridor.
bool openNearFoot(const CityDesigner& designer, const ZoneWindow& window, float windowCell, int32_t column, int32_t row)
{
    const CityPlan& plan = *designer.plan;
    const float x = (float(column + window.firstColumn) + 0.5f) * windowCell + plan.originX;
    const float z = (float(row + window.firstRow) + 0.5f) * windowCell + plan.originZ;
    if (designer.zoneAt(x, z) != window.zone)
        return false;
    const PlanCell c = designer.cellClassAt(x, z);
    return c != PlanCell::water && c != PlanCell::built && c != PlanCell::landmark && c != PlanCell::corridor;
}

} // namespace

int32_t footCostField(const CityDesigner& designer, const ZoneWindow& window, int32_t start, std::vector<float>& cost,
                      std::vector<int32_t>& predecessor, const std::vector<uint8_t>* targets)
{
    const int32_t w = window.width, h = window.height;
    const size_t cells = w > 0 && h > 0 ? size_t(w) * size_t(h) : 0;
    cost.assign(cells, 1e30f);
    predecessor.assign(cells, -1);
    if (start < 0 || size_t(start) >= cells || window.weights.size() < cells || (targets && targets->size() < cells))
        return -1;
    const float windowCell = designer.plan->cell * float(std::max(designer.params->spurCellMultiple, 1u));
    const float giveUp = 1.5f * designer.params->costReach;
    constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    // The least cost first, the lower cell among equal costs.
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    cost[size_t(start)] = 0;
    queue.emplace(0.0f, start);
    const int32_t startColumn = start % w, startRow = start / w;
    while (!queue.empty()) {
        const auto [d, c] = queue.top();
        queue.pop();
        if (d > cost[size_t(c)])
            continue;
        if (targets && (*targets)[size_t(c)])
            return c;
        if (d > giveUp)
            return -1;
        const float here = window.weights[size_t(c)];
        const int32_t column = c % w, row = c / w;
        for (const auto& [dc, dr] : kSteps) {
            const int32_t nc = column + dc, nr = row + dr;
            if (nc < 0 || nr < 0 || nc >= w || nr >= h)
                continue;
            const int32_t n = nr * w + nc;
            float weight = window.weights[size_t(n)];
            if (weight <= 0) {
                if (std::abs(nc - startColumn) <= 3 && std::abs(nr - startRow) <= 3 &&
                    openNearFoot(designer, window, windowCell, nc, nr))
                    weight = 3;
                else if (!targets || !(*targets)[size_t(n)])
                    continue;
            }
            const float step = (dc != 0 && dr != 0 ? 1.4142135f : 1.0f) * windowCell * 0.5f *
                               (std::max(1.0f, weight) + (here > 0 ? here : 3.0f));
            if (d + step < cost[size_t(n)]) {
                cost[size_t(n)] = d + step;
                predecessor[size_t(n)] = c;
                queue.emplace(d + step, n);
            }
        }
    }
    return -1;
}

} // namespace qv
