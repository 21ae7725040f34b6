#include "model/sampled_palette.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SampledPaletteTest, EightBitIslandsAreReadAndTheirWordsKept)
{
    std::vector<uint16_t> vram(1024 * 512, 0);
    ModelAsset::ConsolePalette binding;
    binding.valid = true;
    binding.tpage = 1 << 7 | 1 << 4 | 2; // 8-bit texels, word column 128, row 256
    binding.clutX = 1020;
    binding.clutY = 500;
    binding.islandX0 = 2;
    binding.islandX1 = 5;
    binding.islandY0 = 1;
    binding.islandY1 = 2;
    binding.words.assign(8, 0);
    // The CLUT runs off the right edge of video memory and wraps to column 0.
    for (int i = 0; i < 8; ++i)
        vram[size_t(500 + 3) * 1024 + (1022 + i) % 1024] = uint16_t(10 + i);
    // Texels 2 to 4 of row 257 + 3 moved 2 texels (one word) right: words 129.5 to 131.
    const size_t row = size_t(256 + 1 + 3) * 1024;
    vram[row + 128 + 2] = 0x2211;
    vram[row + 128 + 3] = 0x4433;
    FramePlacement at{true, 2, 3, 1022, 503};
    SampledPalette sampled;
    ASSERT_TRUE(readSampledPalette(vram.data(), vram.size(), binding, at, sampled));
    EXPECT_EQ(sampled.clut, (std::vector<uint16_t>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(sampled.indices, (std::vector<uint8_t>{0x11, 0x22, 0x33}));

    std::vector<uint16_t> words;
    snapshotWords(vram.data(), vram.size(), binding, at, words);
    EXPECT_EQ(words, (std::vector<uint16_t>{10, 11, 12, 13, 14, 15, 16, 17, 0x2211, 0x4433}));

    // Less than the whole of video memory, or a direct-colour page, reads nothing.
    EXPECT_FALSE(readSampledPalette(vram.data(), 1000, binding, at, sampled));
    binding.tpage = 2 << 7;
    EXPECT_FALSE(readSampledPalette(vram.data(), vram.size(), binding, at, sampled));
    EXPECT_EQ(pageRow(1 << 4), 256);

    PaletteSample a;
    a.count = 2;
    PaletteSample b = a;
    EXPECT_TRUE(sameSamples({a}, {b}));
    b.vMax = 1;
    EXPECT_FALSE(sameSamples({a}, {b}));
    EXPECT_FALSE(sameSamples({a}, {a, a}));
}

TEST(SampledPaletteTest, TexelsPerWordFollowTheColourMode)
{
    EXPECT_EQ(paintTexelsPerWord(0x0005), 4);
    EXPECT_EQ(paintTexelsPerWord(0x0085), 2);
    EXPECT_EQ(paintTexelsPerWord(0x0105), 2);
    EXPECT_EQ(paintTexelsPerWord(0x0185), 2);
    EXPECT_EQ(paintTexelsPerWord(0x001F), 4) << "page bits do not count";
}

} // namespace
} // namespace qv
