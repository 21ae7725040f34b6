#pragma once
// A HUD image read from the console's video memory, for the backends' HUD passes.

#include "render/hud/hud_image_source.h"

#include <cstdint>
#include <vector>

namespace qv {

class Vram;

// The 64-word by 256-line texture page area at the image's page (source x, y), read through
// the 16- or 256-colour palette at its palette position (source x, y of the palette) for
// colour modes 4 and 8, else as direct colour: each texel as the bytes red, green, blue and
// alpha 255, its 5-bit channels stretched to 8 bits; colour 0 stays transparent (all zero).
void decodeHudImage(const Vram& vram, const OverlayImage& image, std::vector<uint32_t>& pixels, uint32_t& width,
                    uint32_t& height);

} // namespace qv
