#pragma once

// The palettes a drawn model's primitives sampled in video memory this frame, as the paint
// and the livery choice take them, made from the paint areas the frame keeps.

#include <cstdint>
#include <vector>

#include "core/title_world.h"

namespace qv {

struct PaletteSample {
    uint32_t page = 0;
    uint16_t clutX = 0, clutY = 0;
    uint8_t depth = 0;
    uint16_t uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    uint32_t count = 0;
};

// One palette sample for each area of a palettised page (4 or 8 bits), in order: the page's
// column in the key's low half and its row in the high; a count of 0 reads as 1.
std::vector<PaletteSample> paletteSamples(const std::vector<PaintArea>& areas);

} // namespace qv
