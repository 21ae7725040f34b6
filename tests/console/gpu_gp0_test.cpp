#include <gtest/gtest.h>

#include <memory>

#include "console/gpu.h"
#include "gpu_stream.h"

namespace {

using qv::test::at;
using qv::test::sendGp0;

class GpuCommandTest : public ::testing::Test {
protected:
    std::unique_ptr<qv::Gpu> unit = std::make_unique<qv::Gpu>();
    qv::Gpu& gpu = *unit;

    bool idle() const { return gpu.readStatus() & (1u << 26); }
};

TEST_F(GpuCommandTest, OpcodesOpenPacketsOfTheirLength)
{
    struct Case {
        uint32_t first;
        uint32_t words;
    };
    const Case cases[] = {
        {0x28000000, 5}, {0x3C000000, 12}, {0x60000000, 3}, {0x64000000, 4}, {0x7C000000, 3},
        {0x20000000, 4}, {0x34000000, 9},  {0x02000000, 3}, {0x80000000, 4}, {0xE1000000, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<qv::Gpu> fresh = std::make_unique<qv::Gpu>();
        fresh->writeGp0(c.first, 0, 0);
        for (uint32_t i = 1; i < c.words; ++i) {
            EXPECT_EQ(fresh->counts.packets, 0u) << std::hex << c.first << " after " << i;
            fresh->writeGp0(0, 0, 0);
        }
        EXPECT_EQ(fresh->counts.packets, 1u) << std::hex << c.first;
        EXPECT_EQ(fresh->counts.opcodes[c.first >> 24], 1u);
    }
}

TEST_F(GpuCommandTest, ShadedPolylineTakesTheTerminatorPatternAsAPositionInAPositionSlot)
{
    // Colour slots are tested, position slots are not: 0x55555555 lands as vertex 2.
    sendGp0(gpu, {0x58000000, at(0, 0), 0x00FF, at(4, 0), 0x00FF, 0x55555555});
    EXPECT_EQ(gpu.counts.packets, 0u);
    sendGp0(gpu, {0x55555555});
    EXPECT_EQ(gpu.counts.packets, 1u);
    ASSERT_EQ(gpu.frameDraws.size(), 2u);
    EXPECT_EQ(gpu.frameDraws[1].vertices[1].x, 0x555 - 0x800);
}

TEST_F(GpuCommandTest, UnterminatedPolylineIsCappedAndTheRestDropped)
{
    gpu.writeGp0(0x48000000, 0, 0);
    for (int i = 0; i < 5000; ++i)
        gpu.writeGp0(at(i & 7, 0), 0, 0);
    EXPECT_EQ(gpu.counts.polylineWordsDropped, 5001u - qv::Gpu::polylineWordCap);
    gpu.writeGp0(0x50005000, 0, 0);
    EXPECT_EQ(gpu.frameDraws.size(), qv::Gpu::polylineWordCap - 2);
    // The stream is in step again afterwards.
    sendGp0(gpu, {0x02000000, 0, 0x00010010});
    EXPECT_EQ(gpu.frameDraws.back().kind, qv::DrawCmd::fill);
}

TEST_F(GpuCommandTest, UploadOfAnOddPixelCountDropsTheLastHalfWord)
{
    sendGp0(gpu, {0xA0000000, at(10, 20), 0x00010003, 0x22221111});
    EXPECT_FALSE(idle());
    gpu.writeGp0(0x44443333, 0, 0);
    EXPECT_TRUE(idle());
    EXPECT_EQ(gpu.vram.at(10, 20), 0x1111);
    EXPECT_EQ(gpu.vram.at(11, 20), 0x2222);
    EXPECT_EQ(gpu.vram.at(12, 20), 0x3333);
    EXPECT_EQ(gpu.vram.at(13, 20), 0);
    EXPECT_EQ(gpu.counts.uploadWords, 2u);
    ASSERT_EQ(gpu.transferLog.size(), 1u);
    EXPECT_EQ(gpu.transferLog[0].width, 3);
}

TEST_F(GpuCommandTest, UploadWrapsAndHonoursTheMaskBits)
{
    gpu.vram.at(1023, 511) = 0x8001;
    sendGp0(gpu, {0xE6000003, 0xA0000000, at(1023, 511), 0x00010002, 0x00050004});
    EXPECT_EQ(gpu.vram.at(1023, 511), 0x8001);
    EXPECT_EQ(gpu.vram.at(0, 511), 0x8005);
    EXPECT_EQ(gpu.counts.maskRefused, 1u);
}

TEST_F(GpuCommandTest, DownloadReadsPixelsInPairsThenTheLatch)
{
    for (uint16_t i = 0; i < 3; ++i)
        gpu.vram.at(100 + i, 7) = uint16_t(0x1000 + i);
    sendGp0(gpu, {0xC0000000, at(100, 7), 0x00010003});
    EXPECT_TRUE(gpu.readStatus() & (1u << 27));
    // GP0 keeps working while the download is open.
    sendGp0(gpu, {0xE6000001});
    EXPECT_EQ(gpu.readData(), 0x10011000u);
    EXPECT_EQ(gpu.readData(), 0x00001002u);
    EXPECT_FALSE(gpu.readStatus() & (1u << 27));
    EXPECT_EQ(gpu.readData(), 0x00001002u);
    EXPECT_EQ(gpu.counts.readWords, 2u);
}

TEST_F(GpuCommandTest, FillIgnoresDrawingAreaAndMaskAndWraps)
{
    gpu.vram.at(500, 4) = 0x8000;
    sendGp0(gpu, {0xE3000000 | 100 << 10 | 100, 0xE4000000 | 200 << 10 | 200, 0xE6000003});
    // Width 0x3F1 rounds up to 1024 from x 16; height 2; colour (255, 0, 8).
    sendGp0(gpu, {0x020800FF, 0x0004001F, 0x000203F1});
    for (int x : {0, 15, 16, 500, 1023}) {
        EXPECT_EQ(gpu.vram.at(x, 4), 0x041F) << x;
        EXPECT_EQ(gpu.vram.at(x, 5), 0x041F) << x;
    }
    EXPECT_EQ(gpu.vram.at(0, 6), 0);
    EXPECT_EQ(gpu.vram.at(0, 3), 0);
    const qv::DrawCmd& cmd = gpu.frameDraws.back();
    EXPECT_EQ(cmd.kind, qv::DrawCmd::fill);
    EXPECT_EQ(cmd.vertices[0].x, 16);
    EXPECT_EQ(cmd.width, 1024);
    EXPECT_EQ(gpu.counts.pixelsPlotted, 0u);
}

TEST_F(GpuCommandTest, CopyRunsAgainstItsOverlap)
{
    for (uint16_t x = 0; x < 16; ++x)
        gpu.vram.at(x, 0) = uint16_t(x + 1);
    // Rightward by one: moves the row instead of smearing its first pixel.
    sendGp0(gpu, {0x80000000, at(0, 0), at(1, 0), 0x00010010});
    for (uint16_t x = 1; x <= 16; ++x)
        EXPECT_EQ(gpu.vram.at(x, 0), x) << x;
    EXPECT_EQ(gpu.vram.at(0, 0), 1);
    // Leftward by one runs left to right.
    sendGp0(gpu, {0x80000000, at(1, 0), at(0, 0), 0x00010010});
    for (uint16_t x = 0; x < 16; ++x)
        EXPECT_EQ(gpu.vram.at(x, 0), x + 1) << x;
    // Downward overlap reads the rows it has just written.
    sendGp0(gpu, {0x80000000, at(0, 0), at(0, 1), 0x00020004});
    for (uint16_t y = 1; y <= 2; ++y)
        EXPECT_EQ(gpu.vram.at(3, y), 4) << y;
    EXPECT_EQ(gpu.transferLog.back().kind, qv::GpuTransfer::copy);
}

TEST_F(GpuCommandTest, CopyHonoursTheMaskBits)
{
    gpu.vram.at(0, 0) = 0x0011;
    gpu.vram.at(1, 0) = 0x0022;
    gpu.vram.at(5, 0) = 0x8000;
    sendGp0(gpu, {0xE6000003, 0x80000000, at(0, 0), at(5, 0), 0x00010002});
    EXPECT_EQ(gpu.vram.at(5, 0), 0x8000);
    EXPECT_EQ(gpu.vram.at(6, 0), 0x8022);
    EXPECT_EQ(gpu.counts.maskRefused, 1u);
}

TEST_F(GpuCommandTest, EnvironmentWordsSetTheDrawingState)
{
    sendGp0(gpu, {0xE1000000 | 0x3FFF, 0xE2012345, 0xE3000000 | 3 << 10 | 7, 0xE4000000 | 400 << 10 | 600,
                  0xE5000000 | 0x7FF << 11 | 0x400, 0xE6000002});
    EXPECT_EQ(gpu.draw.drawMode, 0x37FFu);
    EXPECT_EQ(gpu.draw.pageX, 15 * 64);
    EXPECT_EQ(gpu.draw.pageY, 256);
    EXPECT_EQ(gpu.draw.blend, 4);
    EXPECT_EQ(gpu.draw.depth, 3);
    EXPECT_TRUE(gpu.draw.flipX && gpu.draw.flipY && gpu.draw.dither && gpu.draw.drawToDisplay);
    EXPECT_FALSE(gpu.draw.textureDisable);
    EXPECT_EQ(gpu.counts.flipSettings, 1u);
    EXPECT_EQ(gpu.draw.windowMaskX, 0x05);
    EXPECT_EQ(gpu.draw.windowMaskY, 0x1A);
    EXPECT_EQ(gpu.draw.windowOffsetX, 0x08);
    EXPECT_EQ(gpu.draw.windowOffsetY, 0x02);
    EXPECT_EQ(gpu.draw.areaX1, 7);
    EXPECT_EQ(gpu.draw.areaY1, 3);
    EXPECT_EQ(gpu.draw.areaX2, 600);
    EXPECT_EQ(gpu.draw.areaY2, 400);
    EXPECT_EQ(gpu.draw.offsetX, -1024);
    EXPECT_EQ(gpu.draw.offsetY, -1);
    EXPECT_TRUE(gpu.draw.maskCheck);
    EXPECT_FALSE(gpu.draw.maskSet);

    // Texture disable takes only while GP1 0x09 allows it.
    gpu.writeGp1(0x09000001);
    sendGp0(gpu, {0xE1000800});
    EXPECT_TRUE(gpu.draw.textureDisable);
    EXPECT_TRUE(gpu.readStatus() & (1u << 15));
}

TEST_F(GpuCommandTest, PolygonTexturePageChangesOnlyThePageBits)
{
    sendGp0(gpu, {0xE1003600});
    sendGp0(gpu, {0x24000000, at(0, 0), 0, at(1, 0), 0x01A50000, at(0, 1), 0});
    EXPECT_EQ(gpu.draw.drawMode, 0x3600u | 0x1A5u);
    EXPECT_EQ(gpu.draw.pageX, 5 * 64);
    EXPECT_EQ(gpu.draw.blend, 2);
    EXPECT_EQ(gpu.draw.depth, 3);
    EXPECT_TRUE(gpu.draw.dither);
    EXPECT_EQ(gpu.counts.flipSettings, 1u);
}

TEST_F(GpuCommandTest, UnrecognisedWordsAreCountedAndKept)
{
    sendGp0(gpu, {0xE7000001, 0x90000000});
    gpu.writeGp1(0x0A000000);
    EXPECT_EQ(gpu.counts.unrecognised, 3u);
    EXPECT_EQ(gpu.counts.lastUnrecognised, 0x0A000000u);
}

TEST_F(GpuCommandTest, DisplayModeWords)
{
    struct Case {
        uint32_t mode;
        uint16_t width, height;
        bool interlace;
    };
    const Case cases[] = {
        {0x25, 320, 480, true},  {0x24, 256, 480, true},  {0x40, 368, 240, false},
        {0x03, 640, 240, false}, {0x04, 256, 240, false},
    };
    for (const Case& c : cases) {
        gpu.writeGp1(0x08000000 | c.mode);
        EXPECT_EQ(gpu.display.width, c.width) << c.mode;
        EXPECT_EQ(gpu.display.height, c.height) << c.mode;
        EXPECT_EQ(gpu.display.interlace, c.interlace) << c.mode;
    }
    gpu.writeGp1(0x08000018);
    EXPECT_TRUE(gpu.display.colour24 && gpu.display.pal);
}

TEST_F(GpuCommandTest, StatusWordComposesTheState)
{
    // Ready, idle, display off.
    EXPECT_EQ(gpu.readStatus(), 0x16800000u);
    gpu.writeGp1(0x03000000);
    gpu.writeGp1(0x04000002);
    gpu.writeGp1(0x08000030);
    sendGp0(gpu, {0xE100021F, 0xE6000003});
    gpu.invertField();
    EXPECT_EQ(gpu.readStatus(), 0x21Fu | 1u << 11 | 1u << 12 | 1u << 13 | 1u << 21 | 1u << 22 | 1u << 25 | 1u << 26 |
                                    1u << 28 | 2u << 29 | 1u << 31);
}

TEST_F(GpuCommandTest, InformationCommandsFillTheReadLatch)
{
    sendGp0(gpu, {0xE3000000 | 3 << 10 | 7, 0xE4000000 | 400 << 10 | 600, 0xE5000000 | 0x7FF << 11 | 5});
    gpu.writeGp1(0x10000003);
    EXPECT_EQ(gpu.readData(), 3u << 10 | 7);
    gpu.writeGp1(0x10000004);
    EXPECT_EQ(gpu.readData(), 400u << 10 | 600);
    gpu.writeGp1(0x10000005);
    EXPECT_EQ(gpu.readData(), 0x7FFu << 11 | 5);
    gpu.writeGp1(0x10000007);
    EXPECT_EQ(gpu.readData(), 2u);
    gpu.writeGp1(0x10000000);
    EXPECT_EQ(gpu.readData(), 2u);
}

TEST_F(GpuCommandTest, ResetClearsStateButKeepsVideoMemory)
{
    sendGp0(gpu, {0xE1003FFF, 0xE2000421, 0xE5000801, 0x600000F8, at(0, 0), 0x00010001});
    gpu.writeGp1(0x03000000);
    gpu.writeGp1(0x08000025);
    sendGp0(gpu, {0x28000000, at(0, 0)});
    gpu.writeGp1(0x00000000);
    EXPECT_EQ(gpu.draw.drawMode, 0u);
    EXPECT_EQ(gpu.draw.textureWindow, 0u);
    EXPECT_EQ(gpu.draw.windowMaskX, 1);
    EXPECT_TRUE(gpu.draw.flipX);
    EXPECT_EQ(gpu.draw.offsetX, 0);
    EXPECT_FALSE(gpu.display.enabled);
    EXPECT_EQ(gpu.display.width, 320);
    EXPECT_TRUE(gpu.frameDraws.empty());
    EXPECT_EQ(gpu.vram.at(1, 1), 0x001F);
    // The half-gathered quad is gone: the next word opens a new packet.
    sendGp0(gpu, {0x02000000, 0, 0x00010010});
    EXPECT_EQ(gpu.frameDraws.back().kind, qv::DrawCmd::fill);
    EXPECT_EQ(gpu.frameDraws.back().sequence, 0u);
}

TEST_F(GpuCommandTest, ClearCommandBufferAbandonsUploadButNotDownload)
{
    sendGp0(gpu, {0xA0000000, 0, 0x00020002, 0x11111111});
    gpu.writeGp1(0x01000000);
    EXPECT_TRUE(idle());
    sendGp0(gpu, {0xC0000000, 0, 0x00010002});
    gpu.writeGp1(0x01000000);
    EXPECT_TRUE(gpu.readStatus() & (1u << 27));
    EXPECT_EQ(gpu.readData(), 0x11111111u);
}

} // namespace
