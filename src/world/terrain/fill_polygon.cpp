#include "world/terrain/fill_polygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

void fillPolygon(std::span<uint8_t> grid, int width, int height, std::span<const float> xs, std::span<const float> zs)
{
    const size_t points = std::min(xs.size(), zs.size());
    if (points < 3 || width <= 0 || height <= 0 || grid.size() < size_t(width) * size_t(height))
        return;
    const auto [low, high] = std::minmax_element(zs.begin(), zs.begin() + std::ptrdiff_t(points));
    const double firstRow = std::max(0.0, double(std::floor(*low)));
    const double lastRow = std::min(double(std::ceil(*high)), double(height - 1));
    std::vector<float> crossings;
    for (double row = firstRow; row <= lastRow; ++row) {
        const int j = int(row);
        const float line = float(j) + 0.5f;
        crossings.clear();
        for (size_t k = 0; k < points; ++k) {
            const size_t before = k == 0 ? points - 1 : k - 1;
            const float zk = zs[k], zb = zs[before];
            if ((zk > line) == (zb > line))
                continue;
            crossings.push_back(xs[k] + (xs[before] - xs[k]) * (line - zk) / (zb - zk));
        }
        std::sort(crossings.begin(), crossings.end());
        uint8_t* cells = grid.data() + size_t(j) * size_t(width);
        for (size_t c = 0; c + 1 < crossings.size(); c += 2) {
            const double from = std::max(0.0, double(std::ceil(crossings[c] - 0.5f)));
            const double to = std::min(double(std::floor(crossings[c + 1] - 0.5f)), double(width - 1));
            for (double x = from; x <= to; ++x)
                cells[size_t(x)] = 1;
        }
    }
}

} // namespace qv
