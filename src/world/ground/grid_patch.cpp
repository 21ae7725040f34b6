#include "world/ground/grid_patch.h"

namespace qv {

void buildGridPatch(uint32_t level, std::vector<float>& vertices, std::vector<uint32_t>& indices)
{
    vertices.clear();
    indices.clear();
    const uint32_t n = 1u << level;
    const uint32_t row = n + 1;
    for (uint32_t i = 0; i <= n; ++i)
        for (uint32_t j = 0; j <= n; ++j)
            vertices.insert(vertices.end(), {float(j) / float(n), float(i) / float(n), 0.0f});
    for (uint32_t r = 0; r < n; ++r)
        for (uint32_t c = 0; c < n; ++c) {
            const uint32_t a = c + r * row;
            const uint32_t b = c + (r + 1) * row;
            indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    // The first row, the last row, the first column and the last column.
    const auto edge = [&](uint32_t side, uint32_t j) {
        switch (side) {
        case 0: return j;
        case 1: return n * row + j;
        case 2: return j * row;
        default: return n + j * row;
        }
    };
    for (uint32_t side = 0; side < 4; ++side) {
        const uint32_t s = uint32_t(vertices.size() / 3);
        for (uint32_t j = 0; j <= n; ++j) {
            const uint32_t e = edge(side, j);
            vertices.insert(vertices.end(), {vertices[e * 3], vertices[e * 3 + 1], float(side + 1)});
        }
        // Each skirt turns its face outward, as the grid turns its face up: the sides at v 1 and
        // at u 0 run their edge one way, those at v 0 and u 1 the other.
        const bool outward = side == 1 || side == 2;
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t a = edge(side, j), b = edge(side, j + 1);
            if (outward)
                indices.insert(indices.end(), {a, b, s + j, s + j, b, s + j + 1});
            else
                indices.insert(indices.end(), {a, s + j, b, s + j, s + j + 1, b});
        }
    }
}

} // namespace qv
