#pragma once
// The demo's wall texture as a file on its disc: "QVTX", the width and the height as 16-bit
// little-endian words, then each texel, row by row, as a 16-bit little-endian word of the
// console's 15-bit colour (red in the low five bits, then green, then blue).

#include <cstdint>
#include <vector>

namespace qv {

constexpr uint32_t wallTextureHeaderBytes = 8;

// Stone blocks of grey in rows of eight texels, each row's joints half a block along from
// the row's above, with darker mortar between; no texel is 0, which the console draws as
// clear.
std::vector<uint8_t> writeWallTexture(uint32_t width, uint32_t height);

} // namespace qv
