#pragma once
// Where the frame's finished pictures land in video memory's mirror: the console's display
// area, read from a picture through the map it was drawn by.

#include "render/display/display_map.h"

#include <array>
#include <cstdint>

namespace qv {

// The blit block that reads the display area (console pixels, right and bottom exclusive)
// out of a picture drawn through the map: the area in units where the picture spans 1024
// by 512.
std::array<float, 4> mirrorBlitRect(const DisplayMap& picture, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom);

} // namespace qv
