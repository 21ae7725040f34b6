#pragma once

#include <cstdint>
#include <vector>

#include "render/capture/capture_records.h"

namespace qv {

// Whether a rectangle of video memory (in 16-bit words) shows a decoded movie frame, and
// whether that frame is still intact there.
struct MovieDisplay {
    enum State : uint8_t {
        // A whole frame, all of it movie output.
        shown = 0,
        // A whole frame with some of its words no longer movie output.
        drawnOver = 1,
        noFrame = 2,
        // The frame's placed size does not match its decode.
        notWhole = 3,
        // A newer decoded frame overlaps it.
        overlapped = 4,
    };

    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t state = noFrame;
    MovieDecode decode;
    // Words of the frame's box that are not movie output.
    uint32_t count = 0;
    // One byte per word of the rectangle, row by row: 1 where an MDEC upload last wrote.
    std::vector<uint8_t> mask;
};

} // namespace qv
