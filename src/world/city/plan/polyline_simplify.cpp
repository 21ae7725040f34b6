#include "world/city/plan/polyline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace qv {

namespace {

// Douglas-Peucker over points of `dims` floats, with an explicit stack of index ranges so a
// street of thousands of points never recurses. floor keeps a closed range (its ends one
// point) from dividing by nothing: its inner points are then measured from that point.
void simplify(std::vector<float>& polyline, float tolerance, size_t dims, float floor)
{
    const size_t n = polyline.size() / dims;
    if (n < 3)
        return;
    std::vector<uint8_t> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    const float tolerance2 = tolerance * tolerance;
    std::vector<std::pair<size_t, size_t>> ranges{{0, n - 1}};
    while (!ranges.empty()) {
        const auto [a, b] = ranges.back();
        ranges.pop_back();
        if (b - a < 2)
            continue;
        const float* pa = &polyline[a * dims];
        const float* pb = &polyline[b * dims];
        float length2 = 0;
        for (size_t d = 0; d < dims; ++d)
            length2 += (pb[d] - pa[d]) * (pb[d] - pa[d]);
        length2 = std::max(length2, floor);
        size_t farthest = a;
        float farthest2 = -1;
        for (size_t i = a + 1; i < b; ++i) {
            const float* p = &polyline[i * dims];
            float dot = 0;
            for (size_t d = 0; d < dims; ++d)
                dot += (p[d] - pa[d]) * (pb[d] - pa[d]);
            const float t = std::clamp(dot / length2, 0.0f, 1.0f);
            float distance2 = 0;
            for (size_t d = 0; d < dims; ++d) {
                const float off = p[d] - (pa[d] + t * (pb[d] - pa[d]));
                distance2 += off * off;
            }
            if (distance2 > farthest2) {
                farthest2 = distance2;
                farthest = i;
            }
        }
        if (farthest2 > tolerance2) {
            keep[farthest] = 1;
            ranges.emplace_back(a, farthest);
            ranges.emplace_back(farthest, b);
        }
    }
    std::vector<float> kept;
    for (size_t i = 0; i < n; ++i)
        if (keep[i])
            kept.insert(kept.end(), polyline.begin() + ptrdiff_t(i * dims),
                        polyline.begin() + ptrdiff_t(i * dims + dims));
    polyline.swap(kept);
}

} // namespace

void simplifyPolyline(std::vector<float>& polyline, float tolerance)
{
    simplify(polyline, tolerance, 2, 1e-9f);
}

void simplifyPolyline3(std::vector<float>& polyline, float tolerance)
{
    simplify(polyline, tolerance, 3, 1e-6f);
}

} // namespace qv
