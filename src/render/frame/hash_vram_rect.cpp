#include "render/frame/hash_vram_rect.h"

#include "base/fnv64.h"
#include "console/vram.h"
#include "core/vram_rect.h"

namespace qv {

namespace {

// Byte b of a row of video memory, the words wrapping at the row's end.
uint8_t rowByte(const Vram& vram, uint32_t row, uint32_t b)
{
    const uint16_t word = vram.at((b / 2) & 1023, row);
    return uint8_t(b % 2 == 0 ? word : word >> 8);
}

bool litPixel(const Vram& vram, uint32_t displayX, bool colour24, uint32_t row, uint32_t column)
{
    if (!colour24)
        return (vram.at((displayX + column) & 1023, row) & 0x7FFF) != 0;
    const uint32_t b = 2 * displayX + 3 * column;
    return rowByte(vram, row, b) != 0 || rowByte(vram, row, b + 1) != 0 || rowByte(vram, row, b + 2) != 0;
}

} // namespace

uint64_t hashVramRect(const Vram* vram, uint32_t displayX, uint32_t displayY, uint32_t displayWidth,
                      uint32_t displayHeight, bool colour24, const VramRect& rect)
{
    if (!vram || rect.width == 0 || rect.height == 0 || uint32_t(rect.x) + rect.width > displayWidth ||
        uint32_t(rect.y) + rect.height > displayHeight)
        return 0;
    uint64_t hash = fnv64Start;
    bool anyLit = false;
    for (uint32_t row = 0; row < rect.height; ++row) {
        const uint32_t vramRow = (displayY + rect.y + row) & 511;
        for (uint32_t column = 0; column < rect.width; ++column) {
            const bool lit = litPixel(*vram, displayX, colour24, vramRow, rect.x + column);
            anyLit = anyLit || lit;
            hash = fnv64Step(hash, lit ? 1 : 0);
        }
    }
    return anyLit ? hash : 0;
}

} // namespace qv
