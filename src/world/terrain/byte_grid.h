#pragma once
// A grid of bytes read at a point.

#include <cstdint>
#include <vector>

namespace qv {

// The value, 0 to 1, of the texel of a W x H grid of bytes (row after row, x along a row)
// under the point (x, z), the grid holding c texels a unit; points off the grid read its
// edge. -1 when there is no grid: no bytes, c of 0, a size below 1, bytes that do not hold
// W x H, or a coordinate that is not a number.
float sampleByteGrid(const std::vector<uint8_t>& bytes, uint32_t c, int32_t w, int32_t h, float x, float z);

} // namespace qv
