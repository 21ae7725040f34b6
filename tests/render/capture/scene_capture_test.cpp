#include <gtest/gtest.h>

#include <memory>

#include "render/capture/scene_capture.h"

namespace {

std::unique_ptr<qv::SceneCapture> makeCapture()
{
    return std::make_unique<qv::SceneCapture>();
}

// A projected vertex as the GTE would note it, without the GTE.
void addVertex(qv::SceneCapture& capture, int16_t sx, int16_t sy)
{
    qv::CaptureFrame& frame = capture.frames[0];
    if (frame.firstVertexTag == 0)
        frame.firstVertexTag = capture.vertexTagId;
    qv::CaptureVertex v;
    v.sx = sx;
    v.sy = sy;
    v.serial = frame.vertexSerial++;
    frame.coordMap[uint16_t(sx) | uint32_t(uint16_t(sy)) << 16].push_back(uint32_t(frame.vertices.size()));
    frame.vertices.push_back(v);
    capture.setGteTag(15, capture.vertexTagId++);
}

} // namespace

TEST(SceneCaptureTest, WordMapIndexFollowsSegmentsAndMirrors)
{
    const struct {
        uint32_t address;
        int32_t index;
    } cases[] = {
        {0x00001234, 0x48D}, {0x80001234, 0x48D}, {0xA0001234, 0x48D},   {0x00201234, 0x48D},
        {0x00401234, 0x48D}, {0x00601234, 0x48D}, {0x1F800000, 0x80000}, {0x9F8003FC, 0x800FF},
        {0x1F800400, -1},    {0x00800000, -1},    {0x1F801810, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::storeMapIndex(c.address), c.index) << std::hex << c.address;

    auto capture = makeCapture();
    capture->setWordTag(0x80001234, 7);
    EXPECT_EQ(capture->wordTag(0xA0601234), 7u);
    capture->setWordTag(0x1F800400, 9); // no entry: dropped
    EXPECT_EQ(capture->wordTag(0x1F800400), 0u);
    capture->recordStorePc(0x1F800010, 0x80012000);
    EXPECT_EQ(capture->lastWriter(0x9F800010), 0x80012000u);
}

TEST(SceneCaptureTest, GteFifoTagsAndLocating)
{
    auto capture = makeCapture();
    capture->setGteTag(15, 5);
    capture->setGteTag(15, 6);
    EXPECT_EQ(capture->gteTag(13), 5u);
    EXPECT_EQ(capture->gteTag(15), capture->gteTag(14));
    EXPECT_EQ(capture->gteTag(16), 0u);

    EXPECT_EQ(capture->locateTag(0), qv::noRecord);
    EXPECT_EQ(capture->locateTag(0x80000001), qv::noRecord);
    addVertex(*capture, 1, 2);
    addVertex(*capture, 3, 4);
    EXPECT_EQ(capture->locateTag(2), qv::locate(0, 1));
    EXPECT_EQ(capture->recordAt(capture->locateTag(2)).sx, 3);
    EXPECT_EQ(capture->locateTag(3), qv::noRecord);
}

TEST(SceneCaptureTest, FourFrameEndsKeepFourFrames)
{
    auto capture = makeCapture();
    int ends = 0;
    capture->frameEndHook = [&](qv::SceneCapture& c) {
        ++ends;
        EXPECT_EQ(c.frames[0].vertices.back().sx, int16_t(ends * 10)); // still the finished frame
    };
    uint32_t tags[5];
    for (int frame = 1; frame <= 5; ++frame) {
        addVertex(*capture, int16_t(frame * 10), 0);
        tags[frame - 1] = capture->gteTag(14);
        capture->links.push_back({});
        qv::GpuCaptureHooks::Display display;
        display.width = 640;
        capture->endFrame(display);
    }
    EXPECT_EQ(ends, 5);
    EXPECT_EQ(capture->captureFrame, 5u);
    EXPECT_TRUE(capture->frames[0].vertices.empty());
    for (int depth = 1; depth <= 3; ++depth) {
        ASSERT_EQ(capture->frames[depth].vertices.size(), 1u);
        EXPECT_EQ(capture->frames[depth].vertices[0].sx, int16_t((6 - depth) * 10));
        EXPECT_EQ(capture->frames[depth].display.width, 640);
        EXPECT_EQ(capture->locateTag(tags[5 - depth]), qv::locate(depth, 0));
    }
    EXPECT_EQ(capture->locateTag(tags[0]), qv::noRecord); // four frame ends ago: gone
    EXPECT_EQ(capture->locateTag(tags[1]), qv::noRecord);
    EXPECT_EQ(capture->lastLinks.size(), 1u);
    EXPECT_TRUE(capture->links.empty());
    EXPECT_EQ(capture->frames[0].firstVertexTag, capture->vertexTagId);
}

// After a long run the counters start again from 1 at a frame end, with every tag of
// the old numbering gone from memory, so no link breaks and none is made falsely.
TEST(SceneCaptureTest, TagCountersRestartSafelyAfterALongRun)
{
    auto capture = makeCapture();
    capture->vertexTagId = qv::SceneCapture::tagRestart - 1;
    capture->cueTagId = 0x7FFFFFF0;
    addVertex(*capture, 8, 9);
    const uint32_t oldTag = capture->gteTag(14);
    capture->setWordTag(0x100, oldTag);
    capture->endFrame({});
    EXPECT_EQ(capture->vertexTagId, 1u);
    EXPECT_EQ(capture->cueTagId, 1u);
    EXPECT_EQ(capture->tagRestarts, 1u);
    EXPECT_EQ(capture->wordTag(0x100), 0u);
    EXPECT_EQ(capture->frames[0].firstVertexTag, 1u);

    // The old frame's record is still found by its tag, and the new numbering finds
    // only the new frame's records.
    EXPECT_EQ(capture->locateTag(oldTag), qv::locate(1, 0));
    addVertex(*capture, 5, 6);
    EXPECT_EQ(capture->gteTag(14), 1u);
    EXPECT_EQ(capture->locateTag(1), qv::locate(0, 0));
    for (int i = 0; i < 3; ++i)
        capture->endFrame({});
    EXPECT_EQ(capture->locateTag(1), qv::locate(3, 0));
}

TEST(SceneCaptureTest, DepthCueTallyAtFrameEnd)
{
    auto capture = makeCapture();
    addVertex(*capture, 0, 0);
    qv::CaptureFrame& frame = capture->frames[0];
    frame.vertices[0].sz = 1000;
    qv::DepthCue& law = frame.cueHistory.setups[0];
    law.h = 1000;
    law.dqa = -100;
    law.dqb = 0x1400000; // expected = (1000 * -100 * 65536 / 1000 + 0x1400000) / 4096 = 3520
    law.uses = 2;
    qv::CaptureCue near, far;
    near.ir0 = 3400, near.vertexSerial = 1;
    far.ir0 = 100, far.vertexSerial = 1;
    frame.cues = {near, far};
    int agree = -1, against = -1;
    capture->frameEndHook = [&](qv::SceneCapture& c) {
        agree = int(c.frames[0].cueHistory.setups[0].agree);
        against = int(c.frames[0].cueHistory.setups[0].against);
    };
    capture->endFrame({});
    EXPECT_EQ(agree, 1);
    EXPECT_EQ(against, 1);
}
