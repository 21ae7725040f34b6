#pragma once
// Operations on grids stored row by row (cell (i, j) at j * width + i): float grids, byte
// masks (0 off, anything else on) and label grids. None keeps state between calls; a grid
// shorter than width x height is left alone.

#include <cstdint>
#include <vector>

namespace qv {

// A separable box blur of the radius in place; the window shrinks at the edges, so an edge
// cell is the mean of the cells that exist. Nothing for a radius of 0 or less.
void boxBlur(std::vector<float>& grid, uint32_t width, uint32_t height, int radius);

// Three box blurs of radius max(1, round(0.95 x sigma)); a sigma of no number blurs at 1.
void smoothGrid(std::vector<float>& grid, uint32_t width, uint32_t height, float sigma);

// Labels the 4-connected regions of the mask 1..N in the order of their first cells (0 off)
// and gives N.
uint32_t labelRegions(const std::vector<uint8_t>& mask, uint32_t width, uint32_t height, std::vector<int32_t>& labels);

// Keeps on only the cells farther than the radius (in cells) from every off cell; scratch is
// left holding each cell's distance to the nearest off cell. Nothing for a radius of 0 or less.
void erodeMask(std::vector<uint8_t>& mask, uint32_t width, uint32_t height, float radius, std::vector<float>& scratch);

// A rectangle of changed cells that grows to take in others.
struct CellBox {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    // Takes in the cells x0..x1-1, y0..y1-1; an empty range changes nothing.
    void add(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);

    bool operator==(const CellBox&) const = default;
};

} // namespace qv
