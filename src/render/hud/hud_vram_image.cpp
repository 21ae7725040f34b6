#include "render/hud/hud_vram_image.h"

#include "console/vram.h"
#include "render/pictures/vram_texels.h"

#include <array>

namespace qv {

namespace {

constexpr uint32_t kPageWords = 64;
constexpr uint32_t kPageLines = 256;

// A 5-bit channel at `shift` of a console pixel, stretched to 8 bits.
uint32_t stretched(uint32_t pixel, unsigned shift)
{
    return (pixel >> shift & 0x1F) * 255 / 31;
}

} // namespace

void decodeHudImage(const Vram& vram, const OverlayImage& image, std::vector<uint32_t>& pixels, uint32_t& width,
                    uint32_t& height)
{
    const int mode = image.colourMode == 4 ? 1 : image.colourMode == 8 ? 2 : 0;
    const uint32_t colours = mode == 1 ? 16 : mode == 2 ? 256 : 0;
    std::array<uint16_t, 256> palette{};
    const uint32_t clutX = uint16_t(image.source[2]), clutY = uint16_t(image.source[3]);
    for (uint32_t i = 0; i < colours; ++i)
        palette[i] = vram.at((clutX + i) & 1023, clutY & 511);
    const uint32_t x0 = uint16_t(image.source[0]) & 1023, y0 = uint16_t(image.source[1]) & 511;
    TextureImage texels = decodeFrameTexture(vram, mode, x0, x0 + kPageWords - 1, y0, y0 + kPageLines - 1,
                                             colours != 0 ? palette.data() : nullptr);
    for (uint32_t& pixel : texels.pixels) {
        if (pixel == 0)
            continue;
        // The console pixel holds red at bits 19-23, green at 11-15 and blue at 3-7.
        pixel = stretched(pixel, 19) | stretched(pixel, 11) << 8 | stretched(pixel, 3) << 16 | 0xFF000000u;
    }
    width = texels.width;
    height = texels.height;
    pixels = std::move(texels.pixels);
}

} // namespace qv
