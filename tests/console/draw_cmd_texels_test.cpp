#include "console/draw_cmd.h"

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

DrawCmd sprite(int x, int y, int u, int v, int width, int height)
{
    DrawCmd cmd;
    cmd.kind = DrawCmd::rectangle;
    cmd.vertexCount = 1;
    cmd.vertices[0].x = x;
    cmd.vertices[0].y = y;
    cmd.vertices[0].u = uint16_t(u);
    cmd.vertices[0].v = uint16_t(v);
    cmd.width = uint16_t(width);
    cmd.height = uint16_t(height);
    cmd.areaX1 = 0;
    cmd.areaY1 = 0;
    cmd.areaX2 = 319;
    cmd.areaY2 = 239;
    return cmd;
}

TEST(DrawCmdTexelsTest, SpriteBounds)
{
    struct Case {
        int u, v, width, height;
        int uMin, vMin, uMax, vMax;
        bool wraps;
    };
    const Case cases[] = {
        {10, 20, 16, 8, 10, 20, 25, 27, false},  {250, 0, 10, 1, 0, 0, 255, 0, true},
        {0, 250, 4, 10, 0, 0, 3, 255, true},     {7, 9, 0, 0, 7, 9, 7, 9, false},
        {0, 0, 256, 256, 0, 0, 255, 255, false},
    };
    for (const Case& c : cases) {
        const DrawCmd cmd = sprite(0, 0, c.u, c.v, c.width, c.height);
        int uMin = -1, vMin = -1, uMax = -1, vMax = -1;
        bool wraps = false;
        cmd.texelBounds(uMin, vMin, uMax, vMax, &wraps);
        EXPECT_EQ(uMin, c.uMin) << c.u << "," << c.width;
        EXPECT_EQ(vMin, c.vMin) << c.v << "," << c.height;
        EXPECT_EQ(uMax, c.uMax) << c.u << "," << c.width;
        EXPECT_EQ(vMax, c.vMax) << c.v << "," << c.height;
        EXPECT_EQ(wraps, c.wraps) << c.u << "," << c.v;
    }
}

TEST(DrawCmdTexelsTest, WindowAndPolygonBounds)
{
    DrawCmd polygon;
    polygon.kind = DrawCmd::quad;
    polygon.vertexCount = 4;
    const int us[] = {30, 5, 90, 40};
    const int vs[] = {7, 64, 12, 3};
    for (int i = 0; i < 4; ++i) {
        polygon.vertices[i].u = uint16_t(us[i]);
        polygon.vertices[i].v = uint16_t(vs[i]);
    }
    int uMin, vMin, uMax, vMax;
    polygon.texelBounds(uMin, vMin, uMax, vMax);
    EXPECT_EQ((std::array{uMin, vMin, uMax, vMax}), (std::array{5, 3, 90, 64}));

    // Mask x of 31 with offset x 5, mask y of 2 with offset y 3: the window alone decides.
    polygon.textureWindow = 31u | 2u << 5 | 5u << 10 | 3u << 15;
    polygon.texelBounds(uMin, vMin, uMax, vMax);
    EXPECT_EQ(uMin, 40);
    EXPECT_EQ(uMax, (255 & ~248) | 40);
    EXPECT_EQ(vMin, 16);
    EXPECT_EQ(vMax, (~16 & 0xFF) | 16);

    // No vertices leave the empty range.
    DrawCmd none;
    none.vertexCount = 0;
    none.texelBounds(uMin, vMin, uMax, vMax);
    EXPECT_EQ((std::array{uMin, vMin, uMax, vMax}), (std::array{255, 255, 0, 0}));
}

TEST(DrawCmdTexelsTest, SpriteCuts)
{
    struct Case {
        int x, y, u, v, width, height;
        bool flipX, flipY;
        bool cut;
        int cutX, cutY, cutU, cutV, cutWidth, cutHeight;
    };
    const Case cases[] = {
        // Inside the area: nothing changes.
        {10, 10, 0, 0, 16, 16, false, false, false, 0, 0, 0, 0, 0, 0},
        // Hanging off the left and top edges.
        {-4, -2, 250, 10, 16, 8, false, false, true, 0, 0, 254, 12, 12, 6},
        // Hanging off the right and bottom.
        {310, 236, 0, 0, 16, 8, false, false, true, 310, 236, 0, 0, 10, 4},
        // Flipped in x: only y is cut.
        {-4, -2, 0, 0, 16, 8, true, false, true, -4, 0, 0, 2, 16, 6},
        // Flipped in both: nothing is cut.
        {-4, -2, 0, 0, 16, 8, true, true, false, 0, 0, 0, 0, 0, 0},
        // Wholly outside.
        {400, 10, 0, 0, 16, 8, false, false, false, 0, 0, 0, 0, 0, 0},
        {-20, 10, 0, 0, 16, 8, false, false, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DrawCmd cmd = sprite(c.x, c.y, c.u, c.v, c.width, c.height);
        cmd.flipX = c.flipX;
        cmd.flipY = c.flipY;
        DrawCmd out;
        ASSERT_EQ(cmd.clipSprite(out), c.cut) << c.x << "," << c.y;
        if (!c.cut)
            continue;
        EXPECT_EQ(out.vertices[0].x, c.cutX);
        EXPECT_EQ(out.vertices[0].y, c.cutY);
        EXPECT_EQ(out.vertices[0].u, c.cutU);
        EXPECT_EQ(out.vertices[0].v, c.cutV);
        EXPECT_EQ(out.width, c.cutWidth);
        EXPECT_EQ(out.height, c.cutHeight);
    }
    DrawCmd triangle;
    DrawCmd out;
    EXPECT_FALSE(triangle.clipSprite(out));
}

} // namespace
} // namespace qv
