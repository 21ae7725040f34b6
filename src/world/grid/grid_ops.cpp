#include "world/grid/grid_ops.h"

#include "world/grid/distance_field.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

bool fits(size_t size, uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && size >= size_t(width) * height;
}

// One pass of the box blur along lines of `length` values `step` apart, from `from` into `to`.
void blurLines(const std::vector<float>& from, std::vector<float>& to, uint32_t lines, uint32_t length, size_t step,
               size_t across, int radius)
{
    std::vector<double> sums(size_t(length) + 1);
    for (uint32_t line = 0; line < lines; ++line) {
        const size_t start = size_t(line) * across;
        sums[0] = 0;
        for (uint32_t k = 0; k < length; ++k)
            sums[k + 1] = sums[k] + from[start + k * step];
        for (uint32_t i = 0; i < length; ++i) {
            const uint32_t lo = uint32_t(std::max<int64_t>(0, int64_t(i) - radius));
            const uint32_t hi = uint32_t(std::min<int64_t>(int64_t(length) - 1, int64_t(i) + radius));
            to[start + i * step] = float((sums[hi + 1] - sums[lo]) / double(hi - lo + 1));
        }
    }
}

} // namespace

void boxBlur(std::vector<float>& grid, uint32_t width, uint32_t height, int radius)
{
    if (radius <= 0 || !fits(grid.size(), width, height))
        return;
    std::vector<float> rowsDone(grid.size());
    blurLines(grid, rowsDone, height, width, 1, width, radius);
    blurLines(rowsDone, grid, width, height, width, 1, radius);
}

void smoothGrid(std::vector<float>& grid, uint32_t width, uint32_t height, float sigma)
{
    const float rounded = std::isfinite(sigma) ? std::round(0.95f * sigma) : 0;
    // A radius past the grid blurs no more than the whole grid does.
    const int radius = int(std::clamp(rounded, 1.0f, float(std::max(width, height))));
    for (int pass = 0; pass < 3; ++pass)
        boxBlur(grid, width, height, radius);
}

uint32_t labelRegions(const std::vector<uint8_t>& mask, uint32_t width, uint32_t height, std::vector<int32_t>& labels)
{
    const size_t cells = size_t(width) * height;
    labels.assign(cells, 0);
    int32_t count = 0;
    std::vector<size_t> stack;
    for (size_t i = 0; i < cells && i < mask.size(); ++i) {
        if (!mask[i] || labels[i])
            continue;
        labels[i] = ++count;
        stack.push_back(i);
        while (!stack.empty()) {
            const size_t d = stack.back();
            stack.pop_back();
            const size_t column = d % width, row = d / width;
            const size_t neighbours[4] = {column > 0 ? d - 1 : d, column + 1 < width ? d + 1 : d,
                                          row > 0 ? d - width : d, row + 1 < height ? d + width : d};
            for (size_t n : neighbours)
                if (n != d && n < mask.size() && mask[n] && !labels[n]) {
                    labels[n] = count;
                    stack.push_back(n);
                }
        }
    }
    return uint32_t(count);
}

void erodeMask(std::vector<uint8_t>& mask, uint32_t width, uint32_t height, float radius, std::vector<float>& scratch)
{
    if (!(radius > 0) || !fits(mask.size(), width, height))
        return;
    std::vector<uint8_t> off(mask.size());
    for (size_t i = 0; i < mask.size(); ++i)
        off[i] = mask[i] ? 0 : 1;
    distanceField(off, width, height, scratch);
    for (size_t i = 0; i < scratch.size(); ++i)
        mask[i] = scratch[i] > radius ? 1 : 0;
}

void CellBox::add(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    if (x1 <= x0 || y1 <= y0)
        return;
    if (width == 0 || height == 0) {
        *this = {x0, y0, x1 - x0, y1 - y0};
        return;
    }
    const uint32_t nx = std::min(x, x0), ny = std::min(y, y0);
    width = std::max(x + width, x1) - nx;
    height = std::max(y + height, y1) - ny;
    x = nx;
    y = ny;
}

} // namespace qv
