#include "world/trees/grid_indices.h"

namespace qv {

void GridIndices::build(std::vector<uint16_t>& indices, uint32_t count, uint32_t n)
{
    const auto vertex = [&](uint32_t row, uint32_t column) { return uint16_t(base_ + row * n + column); };
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t next = (j + 1) % n;
            indices.insert(indices.end(), {vertex(i, j), vertex(i + 1, j), vertex(i, next), vertex(i, next),
                                           vertex(i + 1, j), vertex(i + 1, next)});
        }
    base_ += (count + 1) * n;
}

} // namespace qv
