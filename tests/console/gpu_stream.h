#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "console/gpu.h"

namespace qv::test {

// Writes GP0 words as the port does.
inline void sendGp0(Gpu& gpu, std::initializer_list<uint32_t> words)
{
    for (uint32_t word : words)
        gpu.writeGp0(word, 0, 0);
}

// A GP0 position word.
inline uint32_t at(int x, int y)
{
    return uint32_t(y & 0x7FF) << 16 | uint32_t(x & 0x7FF);
}

// A picture of a video-memory rectangle: '#' where the pixel equals ink, '.' where it is
// 0, '?' elsewhere; rows end with a newline.
inline std::string picture(const Gpu& gpu, int x, int y, int width, int height, uint16_t ink)
{
    std::string text;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const uint16_t pixel = gpu.vram.at(x + column, y + row);
            text += pixel == ink ? '#' : pixel == 0 ? '.' : '?';
        }
        text += '\n';
    }
    return text;
}

} // namespace qv::test
