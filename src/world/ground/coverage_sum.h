#pragma once
// A summed-area table of the cells of a grid that count for something (marks, bare ground,
// water, buildings), so that the cells counted in any rectangle are four look-ups.

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

struct CoverageSum {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> table; // (width + 1) x (height + 1), row 0 and column 0 zero

    // Rebuilds the table over a width x height grid, counting the cells `counts` says yes to.
    void build(uint32_t gridWidth, uint32_t gridHeight, const std::function<bool(size_t cell)>& counts);
    // Empties the table (sizes 0): its source is missing or does not fit.
    void clear();
    // The counted cells in columns x0 .. x1 - 1 and rows y0 .. y1 - 1, held to the grid.
    [[nodiscard]] uint32_t count(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const;
};

} // namespace qv
