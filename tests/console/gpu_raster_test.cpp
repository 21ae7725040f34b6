#include <gtest/gtest.h>

#include <memory>

#include "console/gpu.h"
#include "gpu_stream.h"

namespace {

using qv::test::at;
using qv::test::picture;
using qv::test::sendGp0;

class GpuRasterTest : public ::testing::Test {
protected:
    std::unique_ptr<qv::Gpu> unit = std::make_unique<qv::Gpu>();
    qv::Gpu& gpu = *unit;

    // A CPU-to-VRAM upload of width x height pixels from the given values.
    void upload(int x, int y, int width, int height, const std::vector<uint16_t>& pixels)
    {
        sendGp0(gpu, {0xA0000000, at(x, y), uint32_t(height) << 16 | uint32_t(width)});
        for (std::size_t i = 0; i < pixels.size(); i += 2)
            gpu.writeGp0(pixels[i] | uint32_t(i + 1 < pixels.size() ? pixels[i + 1] : 0) << 16, 0, 0);
    }
};

// Red 0xF8 is 0x1F in the pixel.
constexpr uint16_t red = 0x001F;

TEST_F(GpuRasterTest, FlatTriangleKeepsItsTopAndLeftEdgesOnly)
{
    const char* expected = "####.\n"
                           "###..\n"
                           "##...\n"
                           "#....\n"
                           ".....\n";
    sendGp0(gpu, {0x200000F8, at(0, 0), at(4, 0), at(0, 4)});
    EXPECT_EQ(picture(gpu, 0, 0, 5, 5, red), expected);
    EXPECT_EQ(gpu.counts.pixelsPlotted, 10u);

    // The same triangle given the other way round draws the same pixels.
    std::unique_ptr<qv::Gpu> other = std::make_unique<qv::Gpu>();
    sendGp0(*other, {0x200000F8, at(0, 0), at(0, 4), at(4, 0)});
    EXPECT_EQ(picture(*other, 0, 0, 5, 5, red), expected);
}

TEST_F(GpuRasterTest, CollinearTriangleDrawsNothingButIsListed)
{
    sendGp0(gpu, {0x200000F8, at(0, 0), at(2, 2), at(4, 4)});
    EXPECT_EQ(gpu.counts.pixelsPlotted, 0u);
    EXPECT_EQ(gpu.frameDraws.size(), 1u);
}

TEST_F(GpuRasterTest, QuadCoversItsSquareWithEachPixelOnce)
{
    gpu.setPacketRecording(true);
    sendGp0(gpu, {0x280000F8, at(0, 0), at(8, 0), at(0, 8), at(8, 8)});
    EXPECT_EQ(gpu.counts.pixelsPlotted, 64u);
    EXPECT_EQ(picture(gpu, 0, 0, 9, 9, red), "########.\n"
                                             "########.\n"
                                             "########.\n"
                                             "########.\n"
                                             "########.\n"
                                             "########.\n"
                                             "########.\n"
                                             "########.\n"
                                             ".........\n");
}

TEST_F(GpuRasterTest, GouraudTriangleInterpolatesEachComponent)
{
    // Red rises 8 a column, green 8 a row, blue stays 64: the pixel is x | y << 5 | 8 << 10.
    sendGp0(gpu, {0x30400000, at(0, 0), 0x00400080, at(16, 0), 0x00408000, at(0, 16)});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(gpu.vram.at(x, y), x + y < 16 ? uint16_t(x | y << 5 | 8 << 10) : 0) << x << "," << y;
}

TEST_F(GpuRasterTest, DitheringFollowsTheTableOnlyWhenOn)
{
    struct Case {
        int x, y;
        uint16_t plain, dithered;
    };
    // Red is 8x on a row; the table adds -4, 0, -3, 1 on row 0 and 2, -2, 3, -1 on row 1.
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 2, 1}, {3, 0, 3, 3}, {0, 1, 0, 0}, {1, 1, 1, 0}, {2, 1, 2, 2}, {3, 1, 3, 2},
    };
    std::unique_ptr<qv::Gpu> dithered = std::make_unique<qv::Gpu>();
    sendGp0(*dithered, {0xE1000200});
    for (qv::Gpu* target : {&gpu, dithered.get()})
        sendGp0(*target, {0x30000000, at(0, 0), 0x00000080, at(16, 0), 0x00000000, at(0, 16)});
    for (const Case& c : cases) {
        EXPECT_EQ(gpu.vram.at(c.x, c.y), c.plain) << c.x << "," << c.y;
        EXPECT_EQ(dithered->vram.at(c.x, c.y), c.dithered) << c.x << "," << c.y;
    }
    // A flat untextured polygon is never dithered: grey 8 stays 1.
    sendGp0(*dithered, {0x20080808, at(100, 100), at(104, 100), at(100, 104)});
    EXPECT_EQ(dithered->vram.at(100, 100), 0x0421);
}

TEST_F(GpuRasterTest, DitheredGreyEightAtTheOriginTurnsBlack)
{
    sendGp0(gpu, {0xE1000200, 0x40080808, at(0, 0), at(0, 0)});
    EXPECT_EQ(gpu.vram.at(0, 0), 0);
    EXPECT_EQ(gpu.counts.blackPixels, 1u);
}

TEST_F(GpuRasterTest, TexturedQuadReadsA4BitPaletteThroughTheTextureWindow)
{
    // Palette at (0, 480): entry i has red i + 1. Texture page 10 (x 640): texel (u, v) is
    // (u + v) & 15, four to a pixel, low nibble first.
    std::vector<uint16_t> palette;
    for (uint16_t i = 0; i < 16; ++i)
        palette.push_back(uint16_t(i + 1));
    upload(0, 480, 16, 1, palette);
    std::vector<uint16_t> texture;
    for (int v = 0; v < 16; ++v)
        for (int k = 0; k < 4; ++k) {
            uint16_t pixel = 0;
            for (int j = 0; j < 4; ++j)
                pixel |= uint16_t(((4 * k + j + v) & 15) << (4 * j));
            texture.push_back(pixel);
        }
    upload(640, 0, 4, 16, texture);

    // Window mask x = 1 (8 texels), offset 0: u 8 to 15 folds back onto 0 to 7.
    const uint32_t clut = uint32_t(480 << 6 | 0) << 16;
    const uint32_t page = uint32_t(10) << 16;
    sendGp0(gpu, {0xE2000001, 0x2D000000, at(0, 0), clut | 0x0000, at(16, 0), page | 0x0010, at(0, 8), 0x0800,
                  at(16, 8), 0x0810});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(gpu.vram.at(x, y), uint16_t((((x & 7) + y) & 15) + 1)) << x << "," << y;
    EXPECT_EQ(gpu.vram.at(16, 0), 0);
    const qv::DrawCmd& cmd = gpu.frameDraws.back();
    EXPECT_EQ(cmd.depth, 1);
    EXPECT_EQ(cmd.pageX, 640);
    EXPECT_EQ(cmd.clutY, 480);
    EXPECT_EQ(cmd.textureWindow, 1u);
}

TEST_F(GpuRasterTest, TexturedQuadReadsAn8BitPalette)
{
    // Page 9 (x 576), two indices to a pixel, low byte first; palette at (0, 481).
    upload(0, 481, 5, 1, {0, 0x11, 0x22, 0x33, 0x44});
    upload(576, 0, 2, 1, {0x0201, 0x0403});
    const uint32_t clut = uint32_t(481 << 6) << 16;
    const uint32_t page = uint32_t(9 | 1 << 7) << 16;
    sendGp0(gpu, {0x2D000000, at(0, 0), clut, at(4, 0), page | 4, at(0, 1), 0, at(4, 1), 4});
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(gpu.vram.at(x, 0), 0x11 * (x + 1)) << x;
    EXPECT_EQ(gpu.vram.at(4, 0), 0);
}

TEST_F(GpuRasterTest, PaletteCacheKeepsOldColoursUntilFlushed)
{
    upload(0, 480, 1, 1, {0x0011});
    upload(640, 0, 1, 1, {0x0000});
    const uint32_t clut = uint32_t(480 << 6) << 16;
    const uint32_t page = uint32_t(10) << 16;
    auto drawTexel = [&] { sendGp0(gpu, {0x2D000000, at(0, 0), clut, at(2, 0), page, at(0, 2), 0, at(2, 2), 0}); };
    drawTexel();
    EXPECT_EQ(gpu.vram.at(0, 0), 0x0011);
    upload(0, 480, 1, 1, {0x0022});
    drawTexel();
    EXPECT_EQ(gpu.vram.at(0, 0), 0x0011);
    sendGp0(gpu, {0x01000000});
    drawTexel();
    EXPECT_EQ(gpu.vram.at(0, 0), 0x0022);
}

TEST_F(GpuRasterTest, SemiTransparencyModes)
{
    struct Case {
        uint32_t mode;
        uint16_t expected;
    };
    // Background (80, 160, 240), foreground (40, 200, 16).
    const uint16_t background = 10 | 20 << 5 | 30 << 10;
    const Case cases[] = {
        {0, 7 | 22 << 5 | 16 << 10},  // B/2 + F/2
        {1, 15 | 31 << 5 | 31 << 10}, // B + F, saturating
        {2, 5 | 0 << 5 | 28 << 10},   // B - F, floored at 0
        {3, 11 | 26 << 5 | 30 << 10}, // B + F/4
    };
    for (const Case& c : cases) {
        std::unique_ptr<qv::Gpu> target = std::make_unique<qv::Gpu>();
        target->vram.at(5, 5) = background;
        sendGp0(*target, {0xE1000000 | c.mode << 5, 0x6A10C828, at(5, 5)});
        EXPECT_EQ(target->vram.at(5, 5), c.expected) << "mode " << c.mode;
        // The opaque rectangle of the same colour ignores the background.
        sendGp0(*target, {0x6810C828, at(6, 5)});
        EXPECT_EQ(target->vram.at(6, 5), 5 | 25 << 5 | 2 << 10);
    }
}

TEST_F(GpuRasterTest, TexelsBlendOnlyWithTheirMaskBit)
{
    // 15-bit page 8 (x 512): a texel with bit 15, one without, a transparent 0 and the
    // black 0x8000.
    upload(512, 0, 4, 1, {0x8000 | 10, 10, 0, 0x8000});
    const uint16_t background = 20;
    for (int x = 0; x < 4; ++x)
        gpu.vram.at(x, 0) = background;
    // Raw, semi-transparent 4 x 1 rectangle in mode B + F.
    sendGp0(gpu, {0xE1000128, 0x67000000, at(0, 0), 0, 0x00010004});
    EXPECT_EQ(gpu.vram.at(0, 0), 0x8000 | 30);
    EXPECT_EQ(gpu.vram.at(1, 0), 10);
    EXPECT_EQ(gpu.vram.at(2, 0), background);
    EXPECT_EQ(gpu.vram.at(3, 0), 0x8000 | background);
    // Opaque, the 0x8000 texel is black with its mask bit.
    sendGp0(gpu, {0x65000000, at(0, 1), 3, 0x00010001});
    EXPECT_EQ(gpu.vram.at(0, 1), 0x8000);
    EXPECT_EQ(gpu.counts.blackPixels, 1u);
}

TEST_F(GpuRasterTest, ModulationScalesTexelsByTheColour)
{
    // Texel (16, 16, 16) under colour (0x40, 0x80, 0xFF): half, as is, and nearly double.
    upload(512, 0, 1, 1, {16 | 16 << 5 | 16 << 10});
    sendGp0(gpu, {0xE1000108, 0x64FF8040, at(0, 0), 0, 0x00010001});
    EXPECT_EQ(gpu.vram.at(0, 0), 8 | 16 << 5 | 31 << 10);
    // A Gouraud, textured triangle modulates by its interpolated colour.
    sendGp0(gpu, {0x34FF8040, at(10, 10), 0, 0x00FF8040, at(14, 10), 0x01080000, 0x00FF8040, at(10, 14), 0});
    EXPECT_EQ(gpu.vram.at(11, 11), 8 | 16 << 5 | 31 << 10);
}

TEST_F(GpuRasterTest, MaskBitIsSetAndThenGuardsThePixel)
{
    sendGp0(gpu, {0xE6000001, 0x600000F8, at(0, 0), 0x00020002});
    EXPECT_EQ(gpu.vram.at(1, 1), 0x8000 | red);
    sendGp0(gpu, {0xE6000002, 0x6000F800, at(1, 0), 0x00020003});
    EXPECT_EQ(gpu.vram.at(1, 1), 0x8000 | red);
    EXPECT_EQ(gpu.vram.at(2, 1), 0x03E0);
    EXPECT_EQ(gpu.vram.at(3, 0), 0x03E0);
    EXPECT_EQ(gpu.counts.maskRefused, 2u);
}

TEST_F(GpuRasterTest, LinesRunFromTheirLeftEnd)
{
    sendGp0(gpu, {0x400000F8, at(10, 5), at(2, 5)});
    EXPECT_EQ(picture(gpu, 0, 5, 12, 1, red), "..#########.\n");
    sendGp0(gpu, {0x400000F8, at(20, 0), at(22, 5)});
    EXPECT_EQ(picture(gpu, 20, 0, 3, 6, red), "#..\n"
                                              "#..\n"
                                              ".#.\n"
                                              ".#.\n"
                                              "..#\n"
                                              "..#\n");
    sendGp0(gpu, {0x400000F8, at(0, 10), at(1024, 10)});
    EXPECT_EQ(gpu.counts.pixelsPlotted, 15u);
}

TEST_F(GpuRasterTest, ShadedLineSteps)
{
    // Red from 0 to 248 over 15 steps of 67,720 / 4096, from 0.5.
    sendGp0(gpu, {0x50000000, at(0, 0), 0x000000F8, at(15, 0)});
    EXPECT_EQ(gpu.vram.at(0, 0), 0);
    EXPECT_EQ(gpu.vram.at(1, 0), 2);
    EXPECT_EQ(gpu.vram.at(2, 0), 4);
    EXPECT_EQ(gpu.vram.at(7, 0), 14);
    EXPECT_EQ(gpu.vram.at(15, 0), 31);
}

TEST_F(GpuRasterTest, PolylineDrawsASegmentPerPairUntilItsTerminator)
{
    sendGp0(gpu, {0x480000F8, at(0, 0), at(4, 0), at(4, 3), 0x55555555});
    EXPECT_EQ(picture(gpu, 0, 0, 6, 5, red), "#####.\n"
                                             "....#.\n"
                                             "....#.\n"
                                             "....#.\n"
                                             "......\n");
    ASSERT_EQ(gpu.frameDraws.size(), 2u);
    EXPECT_EQ(gpu.frameDraws[1].vertices[0].x, 4);
    EXPECT_EQ(gpu.frameDraws[1].vertices[1].y, 3);
}

TEST_F(GpuRasterTest, RectangleFlipsSampleFromTheFarSide)
{
    // 15-bit page 8: texel (u, v) = 1 + u + 32 v for u 8 to 15, v 4 to 7.
    std::vector<uint16_t> texture;
    for (int v = 4; v < 8; ++v)
        for (int u = 8; u < 16; ++u)
            texture.push_back(uint16_t(1 + u + 32 * v));
    upload(512 + 8, 4, 8, 4, texture);
    auto texelAt = [](int u, int v) { return uint16_t(1 + u + 32 * v); };
    struct Case {
        uint32_t flips;
        int u0, du, v0, dv;
    };
    const Case cases[] = {
        {0x0000, 10, 1, 5, 1},
        {0x1000, 11, -1, 5, 1},
        {0x2000, 10, 1, 5, -1},
        {0x3000, 11, -1, 5, -1},
    };
    for (const Case& c : cases) {
        sendGp0(gpu, {0xE1000108 | c.flips, 0x65000000, at(100, 100), 5u << 8 | 10, 0x00020004});
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(gpu.vram.at(100 + j, 100 + i), texelAt(c.u0 + c.du * j, c.v0 + c.dv * i))
                    << "flips " << c.flips << " at " << j << "," << i;
        EXPECT_EQ(gpu.frameDraws.back().flipX, (c.flips >> 12) & 1);
    }
}

TEST_F(GpuRasterTest, DrawingAreaAndOffsetPlaceTheRectangle)
{
    sendGp0(gpu, {0xE3000000 | 2 << 10 | 2, 0xE4000000 | 5 << 10 | 5, 0xE5000000 | 1 << 11 | 1});
    sendGp0(gpu, {0x600000F8, at(0, 0), 0x00080008});
    EXPECT_EQ(picture(gpu, 0, 0, 8, 8, red), "........\n"
                                             "........\n"
                                             "..####..\n"
                                             "..####..\n"
                                             "..####..\n"
                                             "..####..\n"
                                             "........\n"
                                             "........\n");
    EXPECT_EQ(gpu.frameDraws.back().vertices[0].x, 1);
    EXPECT_EQ(gpu.frameDraws.back().offsetY, 1);
}

TEST_F(GpuRasterTest, InterlacedDisplayLeavesTheSkippedFieldsLines)
{
    gpu.writeGp1(0x08000025);
    sendGp0(gpu, {0x600000F8, at(0, 0), 0x00040001});
    EXPECT_EQ(picture(gpu, 0, 0, 1, 4, red), ".\n#\n.\n#\n");
    EXPECT_EQ(gpu.counts.skippedDraws, 1u);
    gpu.progressive = true;
    sendGp0(gpu, {0x600000F8, at(1, 0), 0x00040001});
    EXPECT_EQ(picture(gpu, 1, 0, 1, 4, red), "#\n#\n#\n#\n");
}

} // namespace
