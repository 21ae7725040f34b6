// A HUD image read from video memory: through its palette in colour modes 4 and 8, as direct
// colour otherwise, as RGBA bytes with colour 0 left transparent.
#include "render/hud/hud_vram_image.h"

#include "console/vram.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

OverlayImage imageAt(int16_t pageX, int16_t pageY, int16_t clutX, int16_t clutY, uint8_t mode)
{
    OverlayImage image;
    image.source[0] = pageX;
    image.source[1] = pageY;
    image.source[2] = clutX;
    image.source[3] = clutY;
    image.colourMode = mode;
    return image;
}

TEST(HudVramImageTest, TexelsComeThroughThePaletteOrAsColourWithZeroTransparent)
{
    Vram vram;
    // A 4-bit page at (128, 0): the first word's indices 1, 0, 2, 0; palette at (0, 500).
    vram.at(128, 0) = 0x0201;
    vram.at(1, 500) = 0x7FFF; // white
    vram.at(2, 500) = 0x801F; // red with the semi-transparency bit
    vram.at(192, 0) = 0x03E0; // green as direct colour, at the 15-bit page (192, 0)
    struct Case {
        const char* name;
        OverlayImage image;
        uint32_t width;
        uint32_t texels[4]; // the first four of the first row
    };
    const Case cases[] = {
        {"mode 4 through 16 colours", imageAt(128, 0, 0, 500, 4), 256, {0xFFFFFFFFu, 0, 0xFF0000FFu, 0}},
        {"mode 8 through 256 colours", imageAt(128, 0, 0, 500, 8), 128, {0xFFFFFFFFu, 0xFF0000FFu, 0, 0}},
        {"direct colour", imageAt(192, 0, 0, 500, 15), 64, {0xFF00FF00u, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        decodeHudImage(vram, c.image, pixels, width, height);
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, 256u) << c.name;
        ASSERT_EQ(pixels.size(), size_t(width) * height) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pixels[size_t(i)], c.texels[i]) << c.name << " texel " << i;
    }
}

} // namespace
} // namespace qv
