#include "world/city/design/city_designer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

constexpr float kHeldEndStraight = 25; // metres of a held end segment an arc leaves straight

struct Point {
    float x = 0;
    float z = 0;
};

} // namespace

void CityDesigner::smoothLink(std::vector<float>& path, float clear, bool keepEnd) const
{
    const size_t n = path.size() / 2;
    if (n < 2)
        return;
    const auto at = [&](size_t i) { return Point{path[2 * i], path[2 * i + 1]}; };
    const auto straightClear = [&](Point a, Point b) {
        const int steps = std::max(int(std::ceil(std::hypot(b.x - a.x, b.z - a.z) * 0.25f)), 1);
        for (int k = 0; k <= steps; ++k) {
            const float t = float(k) / float(steps);
            if (clearanceAt(a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t) < clear)
                return false;
        }
        return true;
    };

    // Pull: from each kept point to the farthest point it sees in a clear straight.
    std::vector<Point> pulled = {at(0)};
    const size_t last = keepEnd ? n - 2 : n - 1;
    for (size_t i = 0; i < last;) {
        size_t j = last;
        while (j > i + 1 && !straightClear(at(i), at(j)))
            --j;
        pulled.push_back(at(j));
        i = j;
    }
    if (keepEnd)
        pulled.push_back(at(n - 1));

    // Arcs: each inner corner is replaced by the widest fitting arc tangent to both segments.
    std::vector<Point> out = {pulled[0]};
    for (size_t i = 1; i + 1 < pulled.size(); ++i) {
        const Point a = pulled[i - 1], b = pulled[i], c = pulled[i + 1];
        const float la = std::max(std::hypot(b.x - a.x, b.z - a.z), 1e-4f);
        const float lc = std::max(std::hypot(c.x - b.x, c.z - b.z), 1e-4f);
        const Point ua{(b.x - a.x) / la, (b.z - a.z) / la}, uc{(c.x - b.x) / lc, (c.z - b.z) / lc};
        const float phi = std::acos(std::clamp(ua.x * uc.x + ua.z * uc.z, -1.0f, 1.0f));
        if (phi < 0.01f) {
            out.push_back(b);
            continue;
        }
        float before = la / 2, after = lc / 2;
        if (i == 1)
            before = std::max(la - kHeldEndStraight, 0.0f);
        if (i + 2 == pulled.size())
            after = keepEnd ? std::max(lc - kHeldEndStraight, 0.0f) : lc;
        const float half = std::tan(phi / 2);
        const float turn = ua.x * uc.z - ua.z * uc.x >= 0 ? 1.0f : -1.0f;
        bool placed = false;
        for (float r = std::min(std::min(before, after) / half, params->maxLinkRadius); r >= params->minLinkRadius;
             r *= 0.85f) {
            const float need = r < params->minSCurveRadius ? clear - params->expresswayMargin + 1 : clear;
            const float back = r * half;
            const Point start{b.x - ua.x * back, b.z - ua.z * back};
            // The centre lies square to the incoming heading, on the side the path turns to.
            const Point centre{start.x - ua.z * r * turn, start.z + ua.x * r * turn};
            const int steps = std::max(int(std::ceil(r * phi / 15)), 2);
            std::vector<Point> arc;
            bool fits = true;
            const float a0 = std::atan2(start.z - centre.z, start.x - centre.x);
            for (int k = 0; k <= steps && fits; ++k) {
                const float angle = a0 + turn * phi * float(k) / float(steps);
                const Point q{centre.x + r * std::cos(angle), centre.z + r * std::sin(angle)};
                fits = clearanceAt(q.x, q.z) >= need;
                arc.push_back(q);
            }
            if (fits) {
                out.insert(out.end(), arc.begin(), arc.end());
                placed = true;
                break;
            }
        }
        if (!placed)
            out.push_back(b);
    }
    out.push_back(pulled.back());
    path.clear();
    for (const Point& q : out)
        path.insert(path.end(), {q.x, q.z});
}

} // namespace qv
