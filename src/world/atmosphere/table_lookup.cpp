#include "world/atmosphere/table_lookup.h"

#include <algorithm>
#include <cmath>

namespace qv {

Rgb bilinearRgb(const float* table, int columns, int rows, int stride, float x, float y)
{
    const int x0 = int(x);
    const int y0 = int(y);
    const int x1 = std::min(x0 + 1, columns - 1);
    const int y1 = std::min(y0 + 1, rows - 1);
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    auto at = [&](int column, int row, int c) {
        return table[(size_t(row) * size_t(columns) + size_t(column)) * size_t(stride) + size_t(c)];
    };
    Rgb out{};
    for (int c = 0; c < 3; ++c) {
        const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * fx;
        const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * fx;
        out[size_t(c)] = top + (bottom - top) * fy;
    }
    return out;
}

float henyeyGreenstein(float cosine, float g, float floor)
{
    const float base = std::max(1.0f + g * g - 2.0f * g * cosine, floor);
    return (1.0f - g * g) / (4.0f * 3.14159265358979f * std::pow(base, 1.5f));
}

} // namespace qv
