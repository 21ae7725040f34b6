#include "world/city/plan/contour_tracer.h"

#include <algorithm>

namespace qv {

void ContourTracer::appendCrossing(uint32_t edge, std::vector<float>& polyline) const
{
    const uint32_t node = edge / 2;
    const uint32_t c = node % width, r = node / width;
    const bool across = edge % 2 == 0;
    const float p = grid[node];
    const float q = grid[across ? node + 1 : node + width];
    const float epsilon = p == q ? 1e-6f : 0.0f;
    const float t = std::clamp((level - p) / (q - p + epsilon), 0.0f, 1.0f);
    polyline.push_back(originX + (float(c) + 0.5f + (across ? t : 0.0f)) * cell);
    polyline.push_back(originZ + (float(r) + 0.5f + (across ? 0.0f : t)) * cell);
}

void ContourTracer::traceChain(size_t vertex, int32_t segment)
{
    std::vector<float> polyline;
    appendCrossing(vertices[vertex], polyline);
    while (segment >= 0 && !visited[size_t(segment)]) {
        visited[size_t(segment)] = 1;
        const auto [a, b] = segments[size_t(segment)];
        const uint32_t nextEdge = vertices[vertex] == a ? b : a;
        vertex = size_t(std::lower_bound(vertices.begin(), vertices.end(), nextEdge) - vertices.begin());
        appendCrossing(nextEdge, polyline);
        const auto [first, second] = vertexSegments[vertex];
        if (first >= 0 && !visited[size_t(first)])
            segment = first;
        else if (second >= 0 && !visited[size_t(second)])
            segment = second;
        else
            segment = -1;
    }
    if (polyline.size() >= 4)
        out.push_back(std::move(polyline));
}

void traceContours(const std::vector<float>& grid, uint32_t width, uint32_t height, float level, float originX,
                   float originZ, float cell, std::vector<std::vector<float>>& out)
{
    if (width < 2 || height < 2 || grid.size() < size_t(width) * height)
        return;
    ContourTracer tracer{grid, width, level, originX, originZ, cell, {}, {}, {}, {}, out};
    for (uint32_t r = 0; r + 1 < height; ++r)
        for (uint32_t c = 0; c + 1 < width; ++c) {
            const uint32_t node = r * width + c;
            const int code = (grid[node] > level ? 1 : 0) | (grid[node + 1] > level ? 2 : 0) |
                             (grid[node + 1 + width] > level ? 4 : 0) | (grid[node + width] > level ? 8 : 0);
            const uint32_t top = 2 * node, bottom = 2 * (node + width), left = 2 * node + 1, right = 2 * (node + 1) + 1;
            auto& s = tracer.segments;
            switch (code) {
            case 1:
            case 14: s.emplace_back(left, top); break;
            case 2:
            case 13: s.emplace_back(top, right); break;
            case 3:
            case 12: s.emplace_back(left, right); break;
            case 4:
            case 11: s.emplace_back(right, bottom); break;
            case 5:
                s.emplace_back(left, top);
                s.emplace_back(right, bottom);
                break;
            case 6:
            case 9: s.emplace_back(top, bottom); break;
            case 7:
            case 8: s.emplace_back(left, bottom); break;
            case 10:
                s.emplace_back(top, right);
                s.emplace_back(left, bottom);
                break;
            default: break;
            }
        }
    auto& vertices = tracer.vertices;
    for (const auto& [a, b] : tracer.segments) {
        vertices.push_back(a);
        vertices.push_back(b);
    }
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    tracer.vertexSegments.assign(vertices.size(), {-1, -1});
    tracer.visited.assign(tracer.segments.size(), 0);
    const auto vertexOf = [&](uint32_t edge) {
        return size_t(std::lower_bound(vertices.begin(), vertices.end(), edge) - vertices.begin());
    };
    for (size_t i = 0; i < tracer.segments.size(); ++i)
        for (uint32_t edge : {tracer.segments[i].first, tracer.segments[i].second}) {
            auto& slots = tracer.vertexSegments[vertexOf(edge)];
            if (slots[0] < 0)
                slots[0] = int32_t(i);
            else if (slots[1] < 0)
                slots[1] = int32_t(i);
        }
    for (size_t v = 0; v < vertices.size(); ++v) {
        const auto [first, second] = tracer.vertexSegments[v];
        if (first >= 0 && second < 0 && !tracer.visited[size_t(first)])
            tracer.traceChain(v, first);
    }
    for (size_t i = 0; i < tracer.segments.size(); ++i)
        if (!tracer.visited[i])
            tracer.traceChain(vertexOf(tracer.segments[i].first), int32_t(i));
}

} // namespace qv
