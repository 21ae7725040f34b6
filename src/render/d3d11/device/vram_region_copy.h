#pragma once
// A rectangle of 16-bit words written into the console's video memory as the device holds
// it: in pieces that wrap at 1024 columns and 512 rows, as the console's own writes do.
#include <cstdint>
#include <vector>

namespace qv::plat::gfx {
class D3d11Context;
class D3d11Texture2D;
} // namespace qv::plat::gfx

namespace qv {

// One piece: where it lands in video memory, its size, and the offset of its first word in
// the rectangle's words.
struct VramPiece {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t firstWord = 0;
    bool operator==(const VramPiece&) const = default;
};

// The pieces of a width x height rectangle at (x, y); none for a zero side.
std::vector<VramPiece> wrappedVramPieces(uint32_t x, uint32_t y, uint32_t width, uint32_t height);

// Writes the rectangle's words (width a row) into the 1024 x 512 word texture, one update a
// piece.
void copyVramRegionWrapped(plat::gfx::D3d11Context& context, plat::gfx::D3d11Texture2D& vram, uint32_t x, uint32_t y,
                           uint32_t width, uint32_t height, const uint16_t* words);

} // namespace qv
