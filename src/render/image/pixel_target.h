#pragma once
// Single pixels written into a target picture.
#include <cstddef>
#include <cstdint>

namespace qv {

// A target picture of 32-bit pixels that frame building writes single pixels into.
struct PixelTarget {
    uint32_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t pitch = 0; // pixels a row
    bool fixed = false;
    uint32_t fixedColour = 0;

    // Fills the 1 x 1 rectangle at (x, y): the fixed colour when one is set, else opaque (r, g,
    // b). A pixel off the picture is left.
    void putPixel(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r) const
    {
        if (pixels == nullptr || x < 0 || y < 0 || uint32_t(x) >= width || uint32_t(y) >= height)
            return;
        pixels[size_t(y) * pitch + size_t(x)] = fixed
                                                    ? fixedColour
                                                    : 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
};

} // namespace qv
