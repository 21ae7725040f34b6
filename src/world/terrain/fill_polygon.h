#pragma once
#include <cstdint>
#include <span>

namespace qv {

// Sets to 1 the cells of a width x height byte grid (row by row) whose centres lie inside
// the polygon, its x and z lists in grid units. A polygon of fewer than three points fills
// nothing.
void fillPolygon(std::span<uint8_t> grid, int width, int height, std::span<const float> xs, std::span<const float> zs);

} // namespace qv
