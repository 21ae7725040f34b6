#include <algorithm>
#include <cmath>
#include <vector>

#include "render/hud/hud_tessellation.h"

namespace qv {

namespace {

constexpr float crossTolerance = 1e-4f;
constexpr float emptyWidth = 1e-6f;
// Each split adds a breakpoint; this bounds the bands of pathological input (near-parallel
// edges crossing again and again in float rounding) so the sweep always ends.
constexpr std::size_t maxBands = 1u << 20;

struct Edge {
    float x0, y0, x1, y1;
    float slope;
    int32_t winding;

    float xAt(float y) const { return y >= y1 ? x1 : x0 + (y - y0) * slope; }
};

struct Trapezoid {
    int32_t left;
    int32_t right;
    float startY;
    float leftX;
    float rightX;
    float endY;
};

struct Crossing {
    int32_t edge;
    float top;
    float bottom;
};

void emit(const Trapezoid& t, const std::vector<Edge>& edges, HudTriangleWriter& writer)
{
    const float xl = t.leftX;
    const float xr = t.rightX;
    const float xl2 = edges[std::size_t(t.left)].xAt(t.endY);
    const float xr2 = edges[std::size_t(t.right)].xAt(t.endY);
    if (xr - xl <= emptyWidth && xr2 - xl2 <= emptyWidth)
        return;
    if (xr - xl > emptyWidth)
        writer.triangle({xl, t.startY}, {xr, t.startY}, {xr2, t.endY});
    if (xr2 - xl2 > emptyWidth)
        writer.triangle({xl, t.startY}, {xr2, t.endY}, {xl2, t.endY});
}

} // namespace

void fillHudContours(const std::vector<HudPoint>& points, const uint32_t* contourCounts, uint32_t contours,
                     bool evenOdd, HudTriangleWriter& writer)
{
    std::vector<Edge> edges;
    std::vector<float> breaks;
    std::size_t first = 0;
    for (uint32_t j = 0; j < contours; ++j) {
        const std::size_t count = contourCounts[j];
        const std::size_t start = first;
        first += count;
        if (count > points.size() || start > points.size() - count)
            continue;
        for (std::size_t i = 0; i < count; ++i) {
            const HudPoint a = points[start + i];
            const HudPoint b = points[start + (i + 1) % count];
            // Level edges add nothing; edges off the plane would break the sweep's ordering.
            if (a.y == b.y || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
                continue;
            const bool down = a.y < b.y;
            const HudPoint top = down ? a : b;
            const HudPoint bottom = down ? b : a;
            edges.push_back({top.x, top.y, bottom.x, bottom.y, (bottom.x - top.x) / (bottom.y - top.y), down ? 1 : -1});
            breaks.push_back(top.y);
            breaks.push_back(bottom.y);
        }
    }
    if (edges.size() < 2)
        return;
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    std::vector<int32_t> active;
    std::size_t nextEdge = 0;
    std::vector<Crossing> order;
    std::vector<std::pair<int32_t, int32_t>> spans;
    std::vector<Trapezoid> open;
    std::vector<Trapezoid> current;
    std::vector<bool> continued;
    std::size_t band = 0;
    while (band + 1 < breaks.size() && breaks.size() < maxBands) {
        const float top = breaks[band];
        const float bottom = breaks[band + 1];
        while (nextEdge < edges.size() && edges[nextEdge].y0 <= top)
            active.push_back(int32_t(nextEdge++));
        active.erase(
            std::remove_if(active.begin(), active.end(), [&](int32_t e) { return edges[std::size_t(e)].y1 <= top; }),
            active.end());

        order.clear();
        for (const int32_t e : active)
            order.push_back({e, edges[std::size_t(e)].xAt(top), edges[std::size_t(e)].xAt(bottom)});
        std::sort(order.begin(), order.end(), [&](const Crossing& a, const Crossing& b) {
            const float sa = a.top + a.bottom;
            const float sb = b.top + b.bottom;
            if (sa != sb)
                return sa < sb;
            return edges[std::size_t(a.edge)].slope < edges[std::size_t(b.edge)].slope;
        });

        float split = bottom;
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            const Crossing& f = order[i];
            const Crossing& g = order[i + 1];
            if (!(f.top > g.top + crossTolerance || f.bottom > g.bottom + crossTolerance))
                continue;
            const float m = (f.bottom - f.top) - (g.bottom - g.top);
            if (std::fabs(m) < 1e-12f)
                continue;
            const float at = top + (bottom - top) * (g.top - f.top) / m;
            if (top + crossTolerance < at && at < split - crossTolerance)
                split = at;
        }
        if (split < bottom) {
            // The band holds a crossing: stop it there and take the part above first.
            breaks.insert(breaks.begin() + std::ptrdiff_t(band + 1), split);
            continue;
        }

        spans.clear();
        int32_t winding = 0;
        int32_t opened = -1;
        for (const Crossing& c : order) {
            const bool wasInside = evenOdd ? (winding & 1) != 0 : winding != 0;
            winding += evenOdd ? 1 : edges[std::size_t(c.edge)].winding;
            const bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
            if (!wasInside && inside)
                opened = c.edge;
            else if (wasInside && !inside && opened >= 0) {
                spans.emplace_back(opened, c.edge);
                opened = -1;
            }
        }

        current.clear();
        continued.assign(open.size(), false);
        for (const auto& [left, right] : spans) {
            bool joined = false;
            for (std::size_t t = 0; t < open.size() && !joined; ++t) {
                if (!continued[t] && open[t].left == left && open[t].right == right && open[t].endY == top) {
                    continued[t] = true;
                    open[t].endY = bottom;
                    current.push_back(open[t]);
                    joined = true;
                }
            }
            if (!joined)
                current.push_back(
                    {left, right, top, edges[std::size_t(left)].xAt(top), edges[std::size_t(right)].xAt(top), bottom});
        }
        for (std::size_t t = 0; t < open.size(); ++t)
            if (!continued[t])
                emit(open[t], edges, writer);
        open.swap(current);
        ++band;
    }
    for (const Trapezoid& t : open)
        emit(t, edges, writer);
}

} // namespace qv
