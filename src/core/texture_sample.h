#pragma once

// Where a textured primitive sampled video memory, in 16 bytes: the frame keeps its texture
// samples so, and a title object's list of its own model's faces holds such places.

#include <cstdint>

namespace qv {

struct TextureSample {
    uint32_t page = 0; // the page's first word column in the low half, its first row in the high
    uint16_t clutX = 0, clutY = 0;
    uint8_t depth = 0;   // bits a texel: 4, 8 or 15
    uint8_t box[4] = {}; // the texels used: u and v lowest, u and v highest
    uint16_t count = 0;  // primitives that sampled it
};
static_assert(sizeof(TextureSample) == 16, "a texture sample is kept in 16 bytes");

} // namespace qv
