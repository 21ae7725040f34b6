#pragma once

// Measures of emitted HUD triangles for the tessellation and geometry tests.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "render/hud/hud_geometry.h"

namespace qv::test {

// Twice the signed area of triangle t (x right, y down: positive turns from x towards y).
inline double signedDoubleArea(const std::vector<HudVertex>& v, std::size_t t)
{
    const HudVertex& a = v[3 * t];
    const HudVertex& b = v[3 * t + 1];
    const HudVertex& c = v[3 * t + 2];
    return double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x);
}

inline double totalArea(const std::vector<HudVertex>& v, std::size_t first = 0)
{
    double sum = 0.0;
    for (std::size_t t = first / 3; t < v.size() / 3; ++t)
        sum += std::fabs(signedDoubleArea(v, t)) / 2.0;
    return sum;
}

// Area of the set of points whose winding around the contours makes them inside, by the
// even-odd or the non-zero rule: exact along each of many horizontal lines, summed.
inline double ruleArea(const std::vector<HudPoint>& points, const std::vector<uint32_t>& counts, bool evenOdd,
                       int lines = 4000)
{
    float low = points.empty() ? 0.0f : points[0].y;
    float high = low;
    for (const HudPoint& p : points) {
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    const double step = (double(high) - double(low)) / lines;
    double area = 0.0;
    for (int i = 0; i < lines; ++i) {
        const double y = double(low) + (i + 0.5) * step;
        std::vector<std::pair<double, int>> crossings;
        std::size_t first = 0;
        for (const uint32_t count : counts) {
            for (std::size_t k = 0; k < count; ++k) {
                const HudPoint& a = points[first + k];
                const HudPoint& b = points[first + (k + 1) % count];
                if ((a.y <= y) == (b.y <= y))
                    continue;
                const double x = a.x + (y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
                crossings.push_back({x, b.y > a.y ? 1 : -1});
            }
            first += count;
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
            winding += evenOdd ? 1 : crossings[k].second;
            const bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
            if (inside)
                area += (crossings[k + 1].first - crossings[k].first) * step;
        }
    }
    return area;
}

} // namespace qv::test
