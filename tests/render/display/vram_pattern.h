#pragma once

// A display area of known pixels for the console renderers' tests: every pixel of the
// 320 x 240 area at (0, 0) differs from its neighbours in all three channels.

#include "console/gpu.h"

#include <cstdint>

namespace qv::test {

inline uint16_t patternPixel(uint32_t x, uint32_t y)
{
    return uint16_t((x * 7 + y * 3) & 31) | uint16_t(((x + y * 5) & 31) << 5) | uint16_t(((x * 3 + y * 11) & 31) << 10);
}

// The pattern's pixel as the renderers show it, 0x00RRGGBB.
inline uint32_t patternXrgb(uint32_t x, uint32_t y)
{
    const uint16_t p = patternPixel(x, y);
    return uint32_t(p & 31) << 19 | uint32_t((p >> 5) & 31) << 11 | uint32_t((p >> 10) & 31) << 3;
}

inline void drawPattern(Gpu& gpu)
{
    for (uint32_t y = 0; y < 240; ++y)
        for (uint32_t x = 0; x < 320; ++x)
            gpu.vram.at(x, y) = patternPixel(x, y);
    gpu.display.startX = 0;
    gpu.display.startY = 0;
    gpu.display.width = 320;
    gpu.display.height = 240;
}

} // namespace qv::test
