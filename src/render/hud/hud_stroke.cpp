#include <algorithm>
#include <vector>

#include "render/hud/hud_point_math.h"
#include "render/hud/hud_tessellation.h"

namespace qv {

using namespace hudmath;

namespace {

constexpr float sameStrokePoint = 1e-4f;

// One segment's direction, length, normal and its four corners: A and B at its start on the
// normal's side and the other, C and D likewise at its end.
struct Segment {
    HudPoint d;
    float length = 0.0f;
    HudPoint n;
    HudPoint a, b, c, d2;
};

// The fan (centre, first, each arc point, last).
void fan(HudTriangleWriter& writer, HudPoint centre, HudPoint first, const std::vector<HudPoint>& arc, HudPoint last)
{
    HudPoint previous = first;
    for (const HudPoint& point : arc) {
        writer.triangle(centre, previous, point);
        previous = point;
    }
    writer.triangle(centre, previous, last);
}

// A round cap's half disc around `centre` from `first` (on the normal's side) to `last`,
// turned to bulge against `outward` when the arc came out on the wrong side.
void roundCap(HudTriangleWriter& writer, HudPoint centre, HudPoint normal, HudPoint outward, float halfWidth,
              HudPoint first, HudPoint last)
{
    std::vector<HudPoint> arc;
    hudArcPoints(centre, halfWidth, normal, -normal, arc);
    if (!arc.empty() && dot(arc[arc.size() / 2] - centre, outward) < 0.0f) {
        for (HudPoint& point : arc)
            point = centre * 2.0f - point;
        std::reverse(arc.begin(), arc.end());
    }
    fan(writer, centre, first, arc, last);
}

} // namespace

void strokeHudPath(const std::vector<HudPoint>& input, bool closed, float halfWidth, uint8_t join, uint8_t cap,
                   float miterLimit, HudTriangleWriter& writer)
{
    std::vector<HudPoint> p = withoutRepeats(input, sameStrokePoint);
    if (closed && p.size() >= 3 && distance(p.back(), p.front()) <= sameStrokePoint)
        p.pop_back();
    if (closed && p.size() < 3)
        closed = false;
    if (p.size() < 2)
        return;
    const std::size_t n = p.size();
    const float hw = halfWidth;
    const std::size_t count = closed ? n : n - 1;
    std::vector<Segment> s(count);
    for (std::size_t i = 0; i < count; ++i) {
        const HudPoint from = p[i];
        const HudPoint to = p[(i + 1) % n];
        Segment& g = s[i];
        g.length = distance(from, to);
        g.d = g.length > 0.0f ? (to - from) * (1.0f / g.length) : HudPoint{};
        g.n = {-g.d.y, g.d.x};
        g.a = from + g.n * hw;
        g.b = from - g.n * hw;
        g.c = to + g.n * hw;
        g.d2 = to - g.n * hw;
    }

    const std::size_t firstJoin = closed ? 0 : 1;
    const std::size_t endJoin = closed ? n : n - 1;
    for (std::size_t t = firstJoin; t < endJoin; ++t) {
        Segment& a = s[(t + count - 1) % count];
        Segment& b = s[t];
        const HudPoint v = p[t];
        const float c = dot(a.n, b.n);
        if (c > 0.99999f)
            continue;
        if (c < -0.9999f) {
            // The path turns back on itself: only a round join covers the turn.
            if (join == HudStyle::roundJoin) {
                std::vector<HudPoint> arc;
                hudArcPoints(v, hw, a.n, -a.n, arc);
                fan(writer, v, a.c, arc, a.d2);
            }
            continue;
        }
        const HudPoint m = (a.n + b.n) * (hw / (1.0f + c));
        const float side = dot(a.n, b.d) > 0.0f ? 1.0f : -1.0f;
        HudPoint inner = m;
        const float reach = std::max(std::min(a.length, b.length), hw);
        const float mLength = length(m);
        if (mLength > reach)
            inner = m * (reach / mLength);
        const HudPoint I = v + inner * side;
        HudPoint& innerA = side > 0.0f ? a.c : a.d2;
        HudPoint& innerB = side > 0.0f ? b.a : b.b;
        innerA = I;
        innerB = I;
        HudPoint& P = side > 0.0f ? a.d2 : a.c;
        HudPoint& Q = side > 0.0f ? b.b : b.a;
        if (join == HudStyle::miterJoin && mLength <= miterLimit * hw) {
            P = v - m * side;
            Q = P;
        } else if (join == HudStyle::roundJoin) {
            std::vector<HudPoint> arc;
            hudArcPoints(v, hw, P - v, Q - v, arc);
            fan(writer, I, P, arc, Q);
        } else {
            writer.triangle(I, P, Q);
        }
    }

    if (!closed) {
        Segment& first = s.front();
        Segment& last = s.back();
        if (cap == HudStyle::squareCap) {
            first.a = first.a - first.d * hw;
            first.b = first.b - first.d * hw;
            last.c = last.c + last.d * hw;
            last.d2 = last.d2 + last.d * hw;
        } else if (cap == HudStyle::roundCap) {
            roundCap(writer, p.front(), first.n, -first.d, hw, first.a, first.b);
            roundCap(writer, p.back(), last.n, last.d, hw, last.c, last.d2);
        }
    }

    for (const Segment& g : s) {
        writer.triangle(g.a, g.c, g.d2);
        writer.triangle(g.a, g.d2, g.b);
    }
}

} // namespace qv
