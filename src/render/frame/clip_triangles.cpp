#include "render/frame/clip_triangles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

// A polygon vertex while clipping: x, y, red, green, blue.
using Corner = std::array<float, 5>;
// A triangle cut by four edges gains at most one vertex an edge.
constexpr size_t cornerRoom = 9;

struct Polygon {
    std::array<Corner, cornerRoom> corners{};
    size_t count = 0;
};

// Keeps the part of the polygon where sign * (coordinate[axis] - edge) >= 0.
Polygon clipEdge(const Polygon& in, int axis, float edge, float sign)
{
    Polygon out;
    const auto inside = [&](const Corner& c) { return sign * (c[size_t(axis)] - edge) >= 0.0f; };
    for (size_t i = 0; i < in.count; ++i) {
        const Corner& p = in.corners[i];
        const Corner& q = in.corners[(i + 1) % in.count];
        const bool pIn = inside(p), qIn = inside(q);
        if (pIn && out.count < cornerRoom)
            out.corners[out.count++] = p;
        if (pIn != qIn && out.count < cornerRoom) {
            const float t = (edge - p[size_t(axis)]) / (q[size_t(axis)] - p[size_t(axis)]);
            Corner crossing;
            for (size_t k = 0; k < crossing.size(); ++k)
                crossing[k] = p[k] + (q[k] - p[k]) * t;
            out.corners[out.count++] = crossing;
        }
    }
    return out;
}

ColouredVertex vertexOf(const Corner& c)
{
    const auto level = [](float v) { return uint8_t(std::clamp(std::round(v), 0.0f, 255.0f)); };
    return {c[0], c[1], level(c[2]), level(c[3]), level(c[4])};
}

} // namespace

void clipTrianglesToRect(const std::vector<ColouredVertex>& vertices, float left, float top, float right, float bottom,
                         std::vector<ColouredVertex>& triangles)
{
    triangles.clear();
    if (vertices.size() < 3)
        return;
    const struct {
        int axis;
        float edge;
        float sign;
    } edges[] = {{0, left, 1.0f}, {0, right, -1.0f}, {1, top, 1.0f}, {1, bottom, -1.0f}};
    for (size_t k = 0; k + 2 < vertices.size(); k += 3) {
        Polygon polygon;
        for (size_t i = 0; i < 3; ++i) {
            const ColouredVertex& v = vertices[k + i];
            polygon.corners[i] = {v.x, v.y, float(v.red), float(v.green), float(v.blue)};
        }
        polygon.count = 3;
        for (const auto& e : edges) {
            polygon = clipEdge(polygon, e.axis, e.edge, e.sign);
            if (polygon.count < 3)
                break;
        }
        for (size_t l = 1; polygon.count >= 3 && l + 1 < polygon.count; ++l) {
            triangles.push_back(vertexOf(polygon.corners[0]));
            triangles.push_back(vertexOf(polygon.corners[l]));
            triangles.push_back(vertexOf(polygon.corners[l + 1]));
        }
    }
}

} // namespace qv
