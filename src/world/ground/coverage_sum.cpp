#include "world/ground/coverage_sum.h"

#include <algorithm>

namespace qv {

void CoverageSum::build(uint32_t gridWidth, uint32_t gridHeight, const std::function<bool(size_t cell)>& counts)
{
    width = gridWidth;
    height = gridHeight;
    const size_t stride = size_t(width) + 1;
    table.assign(stride * (size_t(height) + 1), 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t cell = counts(size_t(y) * width + x) ? 1 : 0;
            table[(y + 1) * stride + x + 1] = cell + table[(y + 1) * stride + x] + table[y * stride + x + 1] -
                                              table[y * stride + x];
        }
}

void CoverageSum::clear()
{
    width = 0;
    height = 0;
    table.clear();
}

uint32_t CoverageSum::count(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const
{
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    if (x0 >= x1 || y0 >= y1)
        return 0;
    const size_t stride = size_t(width) + 1;
    return table[y1 * stride + x1] - table[y0 * stride + x1] - table[y1 * stride + x0] + table[y0 * stride + x0];
}

} // namespace qv
