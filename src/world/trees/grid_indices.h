#pragma once
#include <cstdint>
#include <vector>

namespace qv {

// Triangle indices of tubes: grids of rows of vertices whose last column joins the first,
// one grid after another on one running vertex base.
class GridIndices {
public:
    explicit GridIndices(uint32_t& base) : base_(base) {}

    // Appends two triangles per cell of `count` rows by `n` columns, each index modulo
    // 65536, then moves the base past the grid's (count + 1) x n vertices.
    void build(std::vector<uint16_t>& indices, uint32_t count, uint32_t n);

private:
    uint32_t& base_;
};

} // namespace qv
