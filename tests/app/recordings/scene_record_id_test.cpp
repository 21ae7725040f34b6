#include "app/recordings/scene_record_id.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/capture/scene_capture.h"

namespace qv {
namespace {

TEST(SceneRecordIdTest, WordsReadAndWritten)
{
    const struct {
        const char* word;
        bool read;
        uint32_t id;
    } cases[] = {
        {"1:5", true, locate(1, 5)},
        {"0x1:0x5", true, locate(1, 5)},
        {"3:010", true, locate(3, 8)},
        {"0:0", true, locate(0, 0)},
        {"4:0", false, 0},
        {":5", false, 0},
        {"1:", false, 0},
        {"15", false, 0},
        {"1:5x", false, 0},
        {"-1:5", false, 0},
        {"1: 5", false, 0},
        {"1:2:3", false, 0},
        {"1:1073741824", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t id = 0;
        EXPECT_EQ(parseRecordId(c.word, &id), c.read) << c.word;
        if (c.read) {
            EXPECT_EQ(id, c.id) << c.word;
            EXPECT_EQ(formatRecordId(id), std::to_string(id >> 30) + ":" + std::to_string(id & 0x3FFFFFFF));
        }
    }
    EXPECT_EQ(formatRecordId(noRecord), "-");
}

TEST(SceneRecordIdTest, ReprojectionThroughTheRecordsTransform)
{
    auto capture = std::make_unique<SceneCapture>();
    CaptureFrame& frame = capture->frames[2];
    CaptureTransform t;
    t.rotation[0] = t.rotation[4] = t.rotation[8] = 0x1000;
    t.translation[2] = 1000;
    t.h = 500;
    t.ofx = 160 << 16;
    t.ofy = 120 << 16;
    t.state = 12;
    frame.transforms.push_back(t);
    t.translation[2] = -1000;
    frame.transforms.push_back(t);
    t.translation[2] = 1000;
    t.state = 0;
    frame.transforms.push_back(t);
    for (uint32_t i = 0; i < 3; ++i) {
        CaptureVertex record;
        record.x = 100;
        record.y = -50;
        record.transform = i;
        frame.vertices.push_back(record);
    }
    const struct {
        uint32_t index;
        bool valid;
        float screenX, screenY;
    } cases[] = {
        {0, true, 210.0f, 95.0f},
        {1, false, 0.0f, 0.0f}, // behind the camera
        {2, true, 160.0f + 100.0f * 4096.0f * 500.0f / 1000.0f, 120.0f - 50.0f * 4096.0f * 500.0f / 1000.0f},
    };
    for (const auto& c : cases) {
        const uint32_t id = locate(2, c.index);
        ASSERT_TRUE(capture->hasRecord(id));
        const Reprojection r = reprojectRecord(*capture, id);
        EXPECT_EQ(r.valid, c.valid) << c.index;
        EXPECT_FLOAT_EQ(r.screenX, c.screenX) << c.index;
        EXPECT_FLOAT_EQ(r.screenY, c.screenY) << c.index;
        EXPECT_FLOAT_EQ(r.viewX, 100.0f) << c.index;
    }
    EXPECT_FALSE(capture->hasRecord(locate(2, 3)));
    EXPECT_FALSE(capture->hasRecord(noRecord));
}

} // namespace
} // namespace qv
