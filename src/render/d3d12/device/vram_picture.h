#pragma once
// The console's video memory as a picture: each 16-bit word (5 bits each of red, green
// and blue from the bottom, the mask bit on top) becomes a B8G8R8A8 pixel whose alpha
// keeps the mask bit: 0xFF with it, 0x80 without.

#include <cstddef>
#include <cstdint>

namespace qv {

constexpr uint32_t vramWordPixel(uint16_t word)
{
    const uint32_t blue = ((word >> 10) & 31u) << 3;
    const uint32_t green = ((word >> 5) & 31u) << 3;
    const uint32_t red = (word & 31u) << 3;
    const uint32_t alpha = (word & 0x8000u) ? 0xFFu : 0x80u;
    return alpha << 24 | red << 16 | green << 8 | blue;
}

void vramPicture(const uint16_t* words, size_t count, uint32_t* pixels);

} // namespace qv
