#include "console/gpu.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(GpuDisplayTest, FifteenBitAreaWrapsAtTheLastLine)
{
    Gpu gpu;
    gpu.display.startX = 100;
    gpu.display.startY = 500;
    gpu.display.width = 4;
    gpu.display.height = 16;
    gpu.vram.at(101, 500) = 0x001F;        // red
    gpu.vram.at(102, 511) = 0x03E0;        // green, last line of video memory
    gpu.vram.at(103, 0) = 0x7C00 | 0x8000; // blue, with the mask bit, on the first line after the wrap
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    int32_t height = 0;
    gpu.displayToXrgb(pixels, width, height);
    ASSERT_EQ(width, 4u);
    ASSERT_EQ(height, 16);
    ASSERT_EQ(pixels.size(), 64u);
    EXPECT_EQ(pixels[1], 0xF80000u);
    EXPECT_EQ(pixels[11 * 4 + 2], 0x00F800u);
    EXPECT_EQ(pixels[12 * 4 + 3], 0x0000F8u);
    EXPECT_EQ(pixels[0], 0u);
}

TEST(GpuDisplayTest, TwentyFourBitAreaTakesThreeBytesAPixel)
{
    Gpu gpu;
    gpu.display.colour24 = true;
    gpu.display.startX = 10;
    gpu.display.width = 2;
    gpu.display.height = 1;
    // Bytes from x = 10: 11 22 33 44 55 66, little-endian within each word.
    gpu.vram.at(10, 0) = 0x2211;
    gpu.vram.at(11, 0) = 0x4433;
    gpu.vram.at(12, 0) = 0x6655;
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    int32_t height = 0;
    gpu.displayToXrgb(pixels, width, height);
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_EQ(pixels[0], 0x112233u);
    EXPECT_EQ(pixels[1], 0x445566u);
}

TEST(GpuDisplayTest, ASizeOfZeroReadsAsThreeTwentyByTwoForty)
{
    Gpu gpu;
    gpu.display.width = 0;
    gpu.display.height = 0;
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    int32_t height = 0;
    gpu.displayToXrgb(pixels, width, height);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(pixels.size(), 320u * 240u);
}

} // namespace
} // namespace qv
