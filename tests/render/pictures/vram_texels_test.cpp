#include "console/vram.h"
#include "render/pictures/vram_texels.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(VramTexelsTest, PixelForm)
{
    struct Case {
        uint16_t colour;
        uint32_t pixel;
    };
    for (const Case& c : {Case{0x0000, 0}, Case{0x8000, 0xFF000000u}, Case{0x001F, 0x80F80000u},
                          Case{0x03E0, 0x8000F800u}, Case{0xFC00, 0xFF0000F8u}})
        EXPECT_EQ(consolePixel(c.colour), c.pixel) << c.colour;
}

TEST(VramTexelsTest, WindowsWrapAndPalettesKeyTheContent)
{
    Vram vram;
    vram.at(1022, 510) = 0x001F;
    vram.at(1023, 510) = 0x03E0;
    vram.at(0, 511) = 0x7C00;
    vram.at(1, 0) = 0x8000;
    const TextureImage direct = decodeFrameTexture(vram, 3, 1022, 1025, 510, 513, nullptr);
    ASSERT_EQ(direct.width, 4u);
    ASSERT_EQ(direct.height, 4u);
    EXPECT_EQ(direct.x, 1022u);
    EXPECT_EQ(direct.texelsPerWord, 1);
    EXPECT_EQ(direct.pixels[0], consolePixel(0x001F));
    EXPECT_EQ(direct.pixels[1], consolePixel(0x03E0));
    EXPECT_EQ(direct.pixels[4 + 2], consolePixel(0x7C00));
    EXPECT_EQ(direct.pixels[8 + 3], consolePixel(0x8000));

    // Four words by sixteen lines of 4-bit indices: a 16 x 16 texture whose key follows
    // its palette though its words stay.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            vram.at(64 + x, y) = 0x3210;
    uint16_t palette[256] = {}; // room for the 8-bit read below
    palette[1] = 0x001F;
    palette[2] = 0x8000;
    const TextureImage first = decodeFrameTexture(vram, 1, 64, 67, 0, 15, palette);
    EXPECT_EQ(first.width, 16u);
    EXPECT_EQ(first.height, 16u);
    EXPECT_EQ(first.x, 256u);
    EXPECT_EQ(first.texelsPerWord, 4);
    EXPECT_EQ(first.pixels[0], 0u);
    EXPECT_EQ(first.pixels[1], consolePixel(0x001F));
    EXPECT_EQ(first.pixels[2], consolePixel(0x8000));
    palette[3] = 0x0001;
    const TextureImage second = decodeFrameTexture(vram, 1, 64, 67, 0, 15, palette);
    EXPECT_NE(first.contentKey, second.contentKey);
    EXPECT_EQ(second.contentKey, decodeFrameTexture(vram, 1, 64, 67, 0, 15, palette).contentKey);
    // The same words read as another depth or at another place are another texture.
    EXPECT_NE(decodeFrameTexture(vram, 2, 64, 67, 0, 15, palette).contentKey, second.contentKey);
}

} // namespace
} // namespace qv
