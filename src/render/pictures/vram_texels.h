#pragma once
#include "render/pictures/console_texels.h"

#include <cstdint>

namespace qv {

class Vram;
struct DrawCmd;

// The 32-bit pixel of a 16-bit console colour: 0 for colour 0, else its 5-bit channels in
// the top of red, green and blue, alpha 0xFF with the semi-transparency bit and 0x80 without.
constexpr uint32_t consolePixel(uint16_t colour)
{
    if (colour == 0)
        return 0;
    const uint32_t alpha = (colour & 0x8000) ? 0xFF000000u : 0x80000000u;
    return alpha | uint32_t(colour & 0x1F) << 19 | uint32_t(colour & 0x3E0) << 6 | uint32_t(colour >> 7 & 0xF8);
}

// Grabs the texels of words x0..x1 and lines y0..y1 (inclusive, wrapping at 1024 words and
// 512 lines) as a console texture: `mode` 1 reads four 4-bit indices a word, 2 two 8-bit
// indices, anything else one direct colour, the indices through `palette` (16 or 256
// colours; none reads colour 0). The content key is FNV-1a over the words read and then the palette, folded
// with the width, height, mode, x and y.
TextureImage decodeFrameTexture(const Vram& vram, int mode, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1,
                                const uint16_t* palette);

// The texels of a draw's texel rectangle (left..right, top..bottom, inclusive, in texels of
// its texture page), read through the palette at its depth.
TextureImage decodeDrawWindow(const Vram& vram, const DrawCmd& cmd, const uint16_t* palette, int left, int top,
                              int right, int bottom);

} // namespace qv
