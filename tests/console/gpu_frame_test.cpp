#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/gpu.h"
#include "console/gpu_capture_hooks.h"
#include "gpu_stream.h"

namespace {

using qv::test::at;
using qv::test::sendGp0;

// Records what the GPU tells it, in order.
class FakeCapture : public qv::GpuCaptureHooks {
public:
    void beginUpload(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override
    {
        calls.push_back("begin " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                        std::to_string(height));
        openId = 7;
    }
    void uploadWord(uint32_t word, uint32_t sourceAddress) override
    {
        calls.push_back("word " + std::to_string(word) + " from " + std::to_string(sourceAddress));
    }
    void endUpload() override
    {
        calls.push_back("end");
        openId = 0;
    }
    uint32_t openUploadId() const override { return openId; }
    uint32_t* uploadMap() override { return map.data(); }
    void linkVertices(const PolygonWords& words, uint32_t sequence) override
    {
        calls.push_back("link " + std::to_string(sequence) + " of " + std::to_string(words.count));
    }
    void noteTextureSource(const qv::Gpu&, qv::DrawCmd& cmd) override
    {
        calls.push_back("texture " + std::to_string(cmd.depth));
    }
    void drawHook(const qv::Gpu& gpu, const qv::DrawCmd& cmd) override
    {
        calls.push_back("draw " + std::to_string(cmd.sequence) + " sees " + std::to_string(gpu.vram.at(0, 0)));
    }
    void endFrame(const Display& display) override
    {
        calls.push_back("frame " + std::to_string(display.width) + "x" + std::to_string(display.height) +
                        (display.pal ? " pal" : ""));
    }

    std::vector<std::string> calls;
    std::vector<uint32_t> map = std::vector<uint32_t>(qv::Vram::pixelCount, 0);
    uint32_t openId = 0;
};

class GpuFrameTest : public ::testing::Test {
protected:
    std::unique_ptr<qv::Gpu> unit = std::make_unique<qv::Gpu>();
    qv::Gpu& gpu = *unit;
};

TEST_F(GpuFrameTest, VerticalBlankPublishesTheFramesDrawCommands)
{
    gpu.vblank();
    EXPECT_TRUE(gpu.publishedDraws.empty());

    sendGp0(gpu, {0xE3000000, 0xE4000000 | 100 << 10 | 200, 0xE5000000 | 2 << 11 | 3, 0xE2000021, 0xE6000001});
    sendGp0(gpu, {0x20102030, at(0, 0), at(4, 0), at(0, 4)});
    sendGp0(gpu, {0x02000000, at(0, 16), 0x00100010});
    gpu.writeGp0(0x40FFFFFF, 0, 0x801000);
    sendGp0(gpu, {at(0, 0), at(9, 9)});
    gpu.writeGp1(0x08000027);
    gpu.writeGp1(0x05000000 | 256 << 10 | 64);
    gpu.vblank();
    EXPECT_EQ(gpu.publishedDisplay.width, 640);
    EXPECT_EQ(gpu.publishedDisplay.height, 480);
    EXPECT_EQ(gpu.publishedDisplay.startY, 256);
    EXPECT_EQ(gpu.publishedDisplay.startX, 64);
    ASSERT_EQ(gpu.publishedDraws.size(), 3u);
    const qv::DrawCmd& triangle = gpu.publishedDraws[0];
    EXPECT_EQ(triangle.kind, qv::DrawCmd::triangle);
    EXPECT_EQ(triangle.sequence, 0u);
    EXPECT_EQ(triangle.vertices[1].x, 7);
    EXPECT_EQ(triangle.vertices[2].y, 6);
    EXPECT_EQ(triangle.vertices[0].r, 0x30);
    EXPECT_EQ(triangle.vertices[0].b, 0x10);
    EXPECT_EQ(triangle.areaX2, 200);
    EXPECT_EQ(triangle.areaY2, 100);
    EXPECT_EQ(triangle.offsetX, 3);
    EXPECT_EQ(triangle.textureWindow, 0x21u);
    EXPECT_EQ(triangle.maskSet, 1);
    EXPECT_EQ(gpu.publishedDraws[1].kind, qv::DrawCmd::fill);
    EXPECT_EQ(gpu.publishedDraws[1].sequence, 1u);
    EXPECT_EQ(gpu.publishedDraws[2].kind, qv::DrawCmd::line);
    EXPECT_EQ(gpu.publishedDraws[2].sourceAddress, 0x801000u);
    EXPECT_EQ(gpu.counts.drawCommands, 3u);

    // The vertical blank also starts the next frame's list, numbered from 0 again.
    EXPECT_TRUE(gpu.frameDraws.empty());
    sendGp0(gpu, {0x600000FF, at(0, 0), 0x00010001});
    EXPECT_EQ(gpu.frameDraws[0].sequence, 0u);
    EXPECT_EQ(gpu.publishedDraws.size(), 3u);
}

TEST_F(GpuFrameTest, RasteriseOffListsButDoesNotDraw)
{
    gpu.rasterise = false;
    sendGp0(gpu, {0x600000FF, at(0, 0), 0x00010001, 0x600000FF, at(1, 0), 0x00010001});
    sendGp0(gpu, {0x02000010, at(16, 0), 0x00010010});
    EXPECT_EQ(gpu.vram.at(0, 0), 0);
    EXPECT_EQ(gpu.vram.at(16, 0), 0x0002);
    ASSERT_EQ(gpu.frameDraws.size(), 3u);
    EXPECT_EQ(gpu.frameDraws[2].sequence, 2u);
}

TEST_F(GpuFrameTest, WithoutACaptureNoVideoMemoryWritesAreKept)
{
    sendGp0(gpu, {0xA0000000, 0, 0x00010002, 0x00010001, 0x80000000, 0, at(0, 1), 0x00010002});
    EXPECT_TRUE(gpu.frameWrites.empty());
    EXPECT_TRUE(gpu.frameDraws.empty());
    EXPECT_TRUE(gpu.rowCopies.empty());
}

TEST_F(GpuFrameTest, CaptureHearsUploadsDrawsAndTheFrameEnd)
{
    FakeCapture capture;
    gpu.attachCapture(&capture);
    sendGp0(gpu, {0xA0000000, at(0, 0), 0x00010002});
    gpu.writeGp0(0x00050004, 0, 0x80010000);
    EXPECT_EQ(capture.map[0], 7u);
    EXPECT_EQ(capture.map[1], 7u);

    // A one-row copy is listed as a row copy and as a write with its pixels.
    sendGp0(gpu, {0x80000000, at(0, 0), at(32, 3), 0x00010002});
    EXPECT_EQ(capture.map[qv::Vram::index(33, 3)], 7u);
    ASSERT_EQ(gpu.rowCopies.size(), 1u);
    EXPECT_EQ(gpu.rowCopies[0].x, 32);
    EXPECT_EQ(gpu.rowCopies[0].sourceY, 0);

    // Every polygon is linked; an untextured one does not reach the draw hook, a textured
    // one does, with its texture source noted, before its pixels are written.
    sendGp0(gpu, {0x200000F8, at(8, 8), at(12, 8), at(8, 12)});
    sendGp0(gpu, {0xE1000100, 0x65808080, at(0, 0), 0x0000, 0x00010001});
    EXPECT_EQ(gpu.vram.at(0, 0), 0x0004);
    EXPECT_EQ(capture.map[0], 0u);
    gpu.writeGp1(0x08000009);
    gpu.vblank();

    const std::vector<std::string> expected = {
        "begin 0,0 2x1", "word 327684 from 2147549184", "end", "link 2 of 3", "texture 3",
        "draw 3 sees 4", "frame 320x240 pal",
    };
    EXPECT_EQ(capture.calls, expected);
    ASSERT_EQ(gpu.publishedWrites.size(), 2u);
    EXPECT_EQ(gpu.publishedWrites[0].kind, qv::VramWrite::upload);
    EXPECT_EQ(gpu.publishedWrites[0].pixels, (std::vector<uint16_t>{4, 5}));
    EXPECT_EQ(gpu.publishedWrites[1].kind, qv::VramWrite::copy);
    EXPECT_EQ(gpu.publishedWrites[1].sourceX, 0);
    EXPECT_EQ(gpu.publishedWrites[1].pixels, (std::vector<uint16_t>{4, 5}));
    ASSERT_EQ(gpu.publishedDraws.size(), 4u);
    EXPECT_EQ(gpu.publishedDraws[0].kind, qv::DrawCmd::vramWrite);
    EXPECT_EQ(gpu.publishedDraws[1].writeIndex, 1u);
    EXPECT_EQ(gpu.counts.drawCommands, 2u);
    EXPECT_TRUE(gpu.rowCopies.empty());
    EXPECT_TRUE(gpu.frameWrites.empty());
}

TEST_F(GpuFrameTest, PacketRecordingKeepsPacketsAndWhatWroteEachPixel)
{
    gpu.setPacketRecording(true);
    sendGp0(gpu, {0xE6000000, 0x600000FF, at(0, 0), 0x00010002});
    sendGp0(gpu, {0xA0000000, at(1, 0), 0x00010001, 0x0001});
    sendGp0(gpu, {0x80000000, at(1, 0), at(5, 0), 0x00010001});
    EXPECT_EQ(gpu.provenance(0, 0), 1);
    EXPECT_EQ(gpu.provenance(1, 0), -3);
    EXPECT_EQ(gpu.provenance(5, 0), -2);
    ASSERT_EQ(gpu.packetRecords().size(), 4u);
    EXPECT_EQ(gpu.packetRecords()[1].firstWord, 1u);
    EXPECT_EQ(gpu.packetRecords()[1].wordCount, 3u);
    EXPECT_EQ(gpu.recordedWords()[1], 0x600000FFu);
    gpu.vblank();
    EXPECT_EQ(gpu.provenance(0, 0), 0);
    EXPECT_TRUE(gpu.packetRecords().empty());
}

} // namespace
