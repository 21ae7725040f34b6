#include "console/draw_cmd.h"
#include "render/capture/scene_capture.h"
#include "render/frame/console_frame_backend.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace qv {
namespace {

TEST(ConsoleFrameBackendTest, TextureKeysCompareEveryWord)
{
    std::map<ReplacementKey, int> cached;
    cached[{7, 9, 4}] = 1;
    EXPECT_EQ(cached.count({7, 9, 4}), 1u);
    EXPECT_EQ(cached.count({7, 9, 8}), 0u) << "the bits per texel differ";
    EXPECT_EQ(cached.count({7, 8, 4}), 0u);
    EXPECT_EQ(cached.count({6, 9, 4}), 0u);
    EXPECT_LT((ReplacementKey{1, 9, 15}), (ReplacementKey{2, 0, 4}));
    EXPECT_LT((ReplacementKey{1, 1, 15}), (ReplacementKey{1, 2, 4}));
}

TEST(ConsoleFrameBackendTest, UploadsOfHeldDraws)
{
    auto capture = std::make_unique<SceneCapture>();
    CaptureUpload& upload = capture->uploads.emplace_back();
    upload.x = 640;
    upload.y = 0;
    upload.width = 64;
    upload.height = 256;
    // The same content was also copied to (704, 256).
    upload.places.push_back(704u | 256u << 16);

    struct Case {
        uint8_t depth;
        uint16_t pageX, pageY, u, v;
        uint32_t window;
        uint16_t x, y;
    };
    const Case cases[] = {
        {3, 640, 0, 10, 20, 0, 640, 0},
        {3, 704, 256, 10, 20, 0, 704, 256},
        // 4-bit texels: u 200 is halfword 50 of the page, past the first copy's width.
        {1, 704, 256, 200, 0, 0, 704, 256},
        {1, 640, 0, 200, 0, 0, 640, 0},
        // 8-bit texels halve u.
        {2, 640, 0, 120, 0, 0, 640, 0},
        // A window of mask 31 and offset 0 in x reads texels 0 to 7 of the row.
        {3, 704, 256, 250, 0, 31, 704, 256},
    };
    for (const Case& c : cases) {
        DrawCmd cmd;
        cmd.textureUpload = 1;
        cmd.depth = c.depth;
        cmd.pageX = c.pageX;
        cmd.pageY = c.pageY;
        cmd.vertices[0].u = c.u;
        cmd.vertices[0].v = c.v;
        cmd.textureWindow = c.window;
        const WorldOverlay::Upload held = overlayUpload(*capture, cmd);
        EXPECT_EQ(held.head, &capture->uploads[1]);
        EXPECT_EQ(held.x, c.x) << int(c.depth) << " " << c.pageX << " " << c.u;
        EXPECT_EQ(held.y, c.y) << int(c.depth) << " " << c.pageY << " " << c.v;
        EXPECT_EQ(held.flag, 0);
    }

    DrawCmd beyond;
    beyond.textureUpload = 2;
    const WorldOverlay::Upload none = overlayUpload(*capture, beyond);
    EXPECT_EQ(none.head, nullptr);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

} // namespace
} // namespace qv
