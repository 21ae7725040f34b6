#pragma once
// A display band where the title shows text as pictures: its place and size on the display,
// in console pixels, and the key of the caption it holds (0 when the band has no ink).

#include <cstdint>

namespace qv {

struct CaptionBand {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint64_t key = 0;
};

} // namespace qv
