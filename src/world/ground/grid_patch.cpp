#include "world/ground/grid_patch.h"

#include <cmath>

namespace qv {

std::vector<uint32_t> patchLines(uint32_t level, uint32_t nodeShift)
{
    const uint32_t n = 1u << level;
    std::vector<uint32_t> lines;
    lines.reserve(n + 1);
    // The node a corner reads, halfway to the even one (as the programs round).
    const double perNode = double(1u << nodeShift);
    const auto node = [perNode](uint32_t k) { return std::nearbyint(double(k) / perNode); };
    for (uint32_t k = 0; k <= n; ++k) {
        // A line between two quads that each take one node's height along the axis lies
        // inside one plane; the rest are kept.
        const bool flatBefore = k > 0 && node(k - 1) == node(k);
        const bool flatAfter = k < n && node(k) == node(k + 1);
        if (nodeShift == 0 || !(flatBefore && flatAfter))
            lines.push_back(k);
    }
    return lines;
}

uint32_t buildGridPatch(uint32_t level, uint32_t nodeShift, std::vector<float>& vertices,
                        std::vector<uint32_t>& indices)
{
    vertices.clear();
    indices.clear();
    const uint32_t n = 1u << level;
    const std::vector<uint32_t> lines = patchLines(level, nodeShift);
    const auto m = uint32_t(lines.size());
    const uint32_t cells = m - 1;
    for (uint32_t i = 0; i < m; ++i)
        for (uint32_t j = 0; j < m; ++j)
            vertices.insert(vertices.end(), {float(lines[j]) / float(n), float(lines[i]) / float(n), 0.0f});
    for (uint32_t r = 0; r < cells; ++r)
        for (uint32_t c = 0; c < cells; ++c) {
            const uint32_t a = c + r * m;
            const uint32_t b = c + (r + 1) * m;
            indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    const auto grid = uint32_t(indices.size());
    // The first row, the last row, the first column and the last column.
    const auto edge = [&](uint32_t side, uint32_t j) {
        switch (side) {
        case 0: return j;
        case 1: return cells * m + j;
        case 2: return j * m;
        default: return cells + j * m;
        }
    };
    for (uint32_t side = 0; side < 4; ++side) {
        const uint32_t s = uint32_t(vertices.size() / 3);
        for (uint32_t j = 0; j < m; ++j) {
            const uint32_t e = edge(side, j);
            vertices.insert(vertices.end(), {vertices[e * 3], vertices[e * 3 + 1], float(side + 1)});
        }
        // Each skirt turns its face outward, as the grid turns its face up: the sides at v 1 and
        // at u 0 run their edge one way, those at v 0 and u 1 the other.
        const bool outward = side == 1 || side == 2;
        for (uint32_t j = 0; j < cells; ++j) {
            const uint32_t a = edge(side, j), b = edge(side, j + 1);
            if (outward)
                indices.insert(indices.end(), {a, b, s + j, s + j, b, s + j + 1});
            else
                indices.insert(indices.end(), {a, s + j, b, s + j, s + j + 1, b});
        }
    }
    return grid;
}

} // namespace qv
