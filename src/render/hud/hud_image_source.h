#pragma once
// What gives the HUD's images their pixels, for both Direct3D backends.

#include "core/hud_shapes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

// A picture the HUD draws: source = texture page x and y, CLUT x and y in video memory;
// colourMode = the texture depth (4, 8, other values 15-bit); the sampling; and a picture
// index of the shared list when not 0.
using OverlayImage = HudImageRef;

// Gives an image's pixels as 32-bit RGBA words, with its width and height.
using HudImageSource =
    std::function<bool(const OverlayImage& image, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)>;

} // namespace qv
