#include <algorithm>
#include <vector>

#include "render/hud/hud_point_math.h"
#include "render/hud/hud_tessellation.h"

namespace qv {

using namespace hudmath;

namespace {

constexpr float samePoint = 1e-4f;
// A guard for polygons that are not simple, whose clipping could otherwise run long.
constexpr int maxEars = 10000;

float turn(HudPoint p, HudPoint v, HudPoint n)
{
    return (n.y - v.y) * (v.x - p.x) - (n.x - v.x) * (v.y - p.y);
}

float side(HudPoint from, HudPoint to, HudPoint q)
{
    return (to.x - from.x) * (q.y - from.y) - (to.y - from.y) * (q.x - from.x);
}

bool insideOrOn(HudPoint q, HudPoint a, HudPoint b, HudPoint c)
{
    const float s1 = side(a, b, q);
    const float s2 = side(b, c, q);
    const float s3 = side(c, a, q);
    const bool negative = s1 < 0.0f || s2 < 0.0f || s3 < 0.0f;
    const bool positive = s1 > 0.0f || s2 > 0.0f || s3 > 0.0f;
    return !(negative && positive);
}

} // namespace

void fillHudPolygon(const std::vector<HudPoint>& input, HudTriangleWriter& writer)
{
    std::vector<HudPoint> p = withoutRepeats(input, samePoint);
    if (p.size() >= 3 && distance(p.back(), p.front()) <= samePoint)
        p.pop_back();
    if (p.size() < 3)
        return;
    float area = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const HudPoint& a = p[i];
        const HudPoint& b = p[(i + 1) % p.size()];
        area += a.x * b.y - a.y * b.x;
    }
    if (area < 0.0f)
        std::reverse(p.begin(), p.end());

    std::vector<std::size_t> list(p.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = i;
    int ears = 0;
    while (list.size() > 3 && ears < maxEars) {
        const std::size_t m = list.size();
        bool cut = false;
        for (std::size_t k = 0; k < m; ++k) {
            const std::size_t before = (k + m - 1) % m;
            const std::size_t after = (k + 1) % m;
            const HudPoint P = p[list[before]];
            const HudPoint V = p[list[k]];
            const HudPoint N = p[list[after]];
            if (turn(P, V, N) <= 0.0f)
                continue;
            bool ear = true;
            for (std::size_t j = 0; j < m && ear; ++j)
                if (j != before && j != k && j != after && insideOrOn(p[list[j]], P, V, N))
                    ear = false;
            if (!ear)
                continue;
            writer.triangle(P, V, N);
            list.erase(list.begin() + std::ptrdiff_t(k));
            ++ears;
            cut = true;
            break;
        }
        if (!cut)
            break;
    }
    for (std::size_t k = 1; k + 1 < list.size(); ++k)
        writer.triangle(p[list[0]], p[list[k]], p[list[k + 1]]);
}

} // namespace qv
