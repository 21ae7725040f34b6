#pragma once

// Whether the frame's draw list drew into a rectangle of video memory: fills and uploads
// are counted exactly by the area they cover; anything else that overlaps marks the
// rectangle touched, and so does anything reaching past video memory.

#include "console/draw_cmd.h"

#include <cstdint>
#include <span>

namespace qv {

struct DrawCoverage {
    bool touched = false;
    int64_t area = 0;

    // What the backends take as drawn this frame.
    bool drawn() const { return touched || area > 0; }
};

// x1 and y1 are exclusive, in video-memory pixels.
DrawCoverage drawListCoverage(std::span<const DrawCmd> draws, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

} // namespace qv
