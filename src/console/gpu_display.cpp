#include "console/gpu.h"

namespace qv {

void Gpu::displayToXrgb(std::vector<uint32_t>& pixels, uint32_t& width, int32_t& height) const
{
    width = display.width ? display.width : 320;
    height = display.height ? display.height : 240;
    pixels.resize(size_t(width) * size_t(height));
    uint32_t* out = pixels.data();
    for (int32_t row = 0; row < height; ++row) {
        const uint32_t y = (display.startY + uint32_t(row)) & 511;
        if (display.colour24) {
            // Three bytes a pixel, red first, packed across the row's 16-bit words.
            const uint32_t firstByte = uint32_t(display.startX) * 2;
            const auto byteAt = [&](uint32_t b) {
                const uint16_t word = vram.at((b >> 1) & 1023, y);
                return uint32_t(b & 1 ? word >> 8 : word & 0xFF);
            };
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t b = firstByte + x * 3;
                *out++ = byteAt(b) << 16 | byteAt(b + 1) << 8 | byteAt(b + 2);
            }
        } else {
            for (uint32_t x = 0; x < width; ++x) {
                const uint16_t p = vram.at(display.startX + x, y);
                *out++ = uint32_t(p & 31) << 19 | uint32_t((p >> 5) & 31) << 11 | uint32_t((p >> 10) & 31) << 3;
            }
        }
    }
}

} // namespace qv
