#include "world/terrain/tile_mesh.h"

#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_ground.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <tuple>

namespace qv {

namespace {

double texelCoordinate(const TileBuildVertex& v, int axis)
{
    return axis == 0 ? v.u : v.v;
}

// A coordinate through the rule's piecewise line: the rectangle's low edge, the knots, the
// rectangle's high edge.
double mapThrough(const AlignRule& rule, double coordinate)
{
    const double low = rule.alongV ? rule.vMin : rule.uMin;
    const double high = rule.alongV ? rule.vMax : rule.uMax;
    const size_t points = rule.knots.size() + 2;
    const auto point = [&](size_t i) {
        if (i == 0)
            return std::pair<double, double>(low, low);
        if (i == points - 1)
            return std::pair<double, double>(high, high);
        return std::pair<double, double>(rule.knots[i - 1].src, rule.knots[i - 1].dst);
    };
    size_t closing = points - 1;
    for (size_t i = 0; i < points; ++i)
        if (point(i).first >= coordinate) {
            closing = i;
            break;
        }
    const auto [s1, d1] = point(closing);
    if (closing == 0)
        return d1;
    const auto [s0, d0] = point(closing - 1);
    return s1 > s0 ? d0 + (coordinate - s0) * (d1 - d0) / (s1 - s0) : d1;
}

using Polygon = std::vector<TileBuildVertex>;

// Every polygon cut where the axis' texel coordinate is `value`, the low half before the high.
std::vector<Polygon> cutPolygons(TileMesh& mesh, const std::vector<Polygon>& polygons, int axis, double value)
{
    std::vector<Polygon> out;
    for (const Polygon& polygon : polygons) {
        Polygon low, high;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const TileBuildVertex& here = polygon[i];
            const TileBuildVertex& next = polygon[(i + 1) % polygon.size()];
            const double d = texelCoordinate(here, axis) - value, e = texelCoordinate(next, axis) - value;
            if (d <= 0)
                low.push_back(here);
            if (d >= 0)
                high.push_back(here);
            if ((d < 0 && 0 < e) || (e < 0 && 0 < d)) {
                const TileBuildVertex cut = cutTileEdge(here, next, axis, float(value), mesh.rounded);
                low.push_back(cut);
                high.push_back(cut);
                ++mesh.ground.alignCuts;
            }
        }
        if (low.size() > 2)
            out.push_back(std::move(low));
        if (high.size() > 2)
            out.push_back(std::move(high));
    }
    return out;
}

} // namespace

uint32_t tileCornerColour(const TerrainQuad& quad, size_t corner)
{
    // Flag bit 4 gives every corner a colour of its own; else the first colours them all.
    const size_t i = (quad.flags & 0x10) ? corner : 0;
    return quad.colours[3 * i] | uint32_t(quad.colours[3 * i + 1]) << 8 | uint32_t(quad.colours[3 * i + 2]) << 16 |
           0xFF000000u;
}

uint32_t blendTileColour(uint32_t from, uint32_t to, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        out |= uint32_t(std::clamp(std::round(a + (b - a) * t), 0.0, 255.0)) << shift;
    }
    return out;
}

void addTileTriangle(TileMesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t cell)
{
    const TileBuildVertex &va = mesh.vertices[a], &vb = mesh.vertices[b], &vc = mesh.vertices[c];
    const double ab[3] = {double(vb.x - va.x), double(vb.z - va.z), double(vb.height) - va.height};
    const double ac[3] = {double(vc.x - va.x), double(vc.z - va.z), double(vc.height) - va.height};
    const double cross[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                             ab[0] * ac[1] - ab[1] * ac[0]};
    if (cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2] < 1e-6) {
        ++mesh.ground.degenerate;
        return;
    }
    mesh.triangles.push_back({{a, b, c}, cell});
}

TileBuildVertex cutTileEdge(const TileBuildVertex& p, const TileBuildVertex& q, int axis, float value, bool& rounded)
{
    const bool swap = std::tie(q.x, q.z, q.height) < std::tie(p.x, p.z, p.height);
    const TileBuildVertex& lo = swap ? q : p;
    const TileBuildVertex& hi = swap ? p : q;
    const double from = texelCoordinate(lo, axis), to = texelCoordinate(hi, axis);
    double r = to != from ? std::clamp((double(value) - from) / (to - from), 0.0, 1.0) : 0.0;
    TileBuildVertex out = lo;
    const int64_t dx = hi.x - lo.x, dz = hi.z - lo.z;
    const int64_t g = std::gcd(std::llabs(dx), std::llabs(dz));
    // An edge standing straight up has its one whole point under it at every height.
    if (g > 0) {
        const int64_t s = std::llround(double(g) * r);
        const double whole = double(s) / double(g);
        if (std::hypot(double(dx), double(dz)) * std::abs(whole - r) <= 5) {
            out.x = lo.x + s * (dx / g);
            out.z = lo.z + s * (dz / g);
            r = whole;
        } else {
            out.x = lo.x + std::llround(double(dx) * r);
            out.z = lo.z + std::llround(double(dz) * r);
            rounded = true;
        }
    }
    out.height = float(lo.height + (double(hi.height) - lo.height) * r);
    out.u = float(lo.u + (double(hi.u) - lo.u) * r);
    out.v = float(lo.v + (double(hi.v) - lo.v) * r);
    out.colour = blendTileColour(lo.colour, hi.colour, r);
    out.cut = true;
    return out;
}

void alignTileQuad(TileMesh& mesh, const std::array<TileBuildVertex, 4>& corners, const AlignRule* alongU,
                   const AlignRule* alongV, const TileRegion& region, uint32_t cell)
{
    ++mesh.ground.alignedFaces;
    mesh.rounded = false;
    for (const std::array<int, 3>& triangle : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{2, 1, 3}}) {
        std::vector<Polygon> polygons = {{corners[triangle[0]], corners[triangle[1]], corners[triangle[2]]}};
        for (const AlignRule* rule : {alongU, alongV})
            if (rule != nullptr)
                for (const AlignKnot& knot : rule->knots)
                    polygons = cutPolygons(mesh, polygons, rule->alongV ? 1 : 0, knot.src);
        for (Polygon& polygon : polygons) {
            const uint32_t first = uint32_t(mesh.vertices.size());
            for (TileBuildVertex& v : polygon) {
                double u = v.u, w = v.v;
                if (alongU != nullptr)
                    u = mapThrough(*alongU, u);
                if (alongV != nullptr)
                    w = mapThrough(*alongV, w);
                v.u = float(u - region.uMin + region.atlasX);
                v.v = float(w - region.vMin + region.atlasY);
                mesh.vertices.push_back(v);
            }
            for (uint32_t i = 1; i + 1 < polygon.size(); ++i)
                addTileTriangle(mesh, first, first + i, first + i + 1, cell);
        }
    }
    if (mesh.rounded)
        ++mesh.ground.alignRounded;
}

} // namespace qv
