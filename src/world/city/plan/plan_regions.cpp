#include "world/city/plan/plan_regions.h"

#include "world/city/plan/segment_geometry.h"

#include <algorithm>

namespace qv {

std::vector<uint8_t> regionsNearPoints(const std::vector<int32_t>& labels, uint32_t labelCount, const CityPlan& plan,
                                       float units, const std::vector<float>& points, uint32_t& counter)
{
    std::vector<uint8_t> flags(size_t(labelCount) + 1, 0);
    const int columns = int(plan.columns), rows = int(plan.rows);
    if (labels.size() < size_t(plan.columns) * plan.rows || !(plan.cell > 0))
        return flags;
    const int reach = std::min(cellIndexOf(300 / plan.cell), std::max(columns, rows));
    for (size_t p = 0; p + 1 < points.size(); p += 2) {
        const int g = cellIndexOf((points[p] * units - plan.originX) / plan.cell);
        const int e = cellIndexOf((points[p + 1] * units - plan.originZ) / plan.cell);
        float best = 1e30f;
        int32_t found = 0;
        for (int64_t row = std::max<int64_t>(0, int64_t(e) - reach);
             row <= std::min<int64_t>(rows - 1, int64_t(e) + reach); ++row)
            for (int64_t column = std::max<int64_t>(0, int64_t(g) - reach);
                 column <= std::min<int64_t>(columns - 1, int64_t(g) + reach); ++column) {
                const int32_t label = labels[size_t(row) * plan.columns + size_t(column)];
                const float d2 = float((row - e) * (row - e) + (column - g) * (column - g));
                if (label != 0 && d2 < best) {
                    best = d2;
                    found = label;
                }
            }
        if (found > 0 && uint32_t(found) <= labelCount && flags[size_t(found)] == 0) {
            flags[size_t(found)] = 1;
            ++counter;
        }
    }
    return flags;
}

} // namespace qv
