#include "core/hud_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(HudCanvasTest, StylesScaleTheColourAndClamp)
{
    struct Case {
        uint32_t colour;
        float brightness;
        uint8_t red, green, blue;
    };
    const Case cases[] = {
        {0xF0A51E, 0.5f, 120, 83, 15}, // 82.5 rounds away from zero
        {0xFFFFFF, 1.0f, 255, 255, 255},
        {0x808080, 3.0f, 255, 255, 255},
        {0x123456, 0.0f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const HudStyle style = hudStyle(c.colour, c.brightness);
        EXPECT_EQ(style.red, c.red) << std::hex << c.colour;
        EXPECT_EQ(style.green, c.green) << std::hex << c.colour;
        EXPECT_EQ(style.blue, c.blue) << std::hex << c.colour;
        EXPECT_EQ(style.alpha, 255);
        EXPECT_EQ(style.width, 1.0f);
    }
}

TEST(HudCanvasTest, PointsGoToTheTargetAndWidthsScale)
{
    HudCanvas canvas(320.0f, 2.0f, 10.0f, 20.0f, 1.0f);
    HudStyle style = hudStyle(0xFFFFFF, 1.0f);
    style.width = 1.8f;
    canvas.addPath(false, {{1.0f, 2.0f}, {3.0f, 4.0f}}, true, style);
    ASSERT_EQ(canvas.shapes().size(), 1u);
    EXPECT_EQ(canvas.shapes()[0].kind, HudShape::strokedPath);
    EXPECT_TRUE(canvas.shapes()[0].closed);
    EXPECT_FLOAT_EQ(canvas.shapes()[0].style.width, 3.6f);
    EXPECT_EQ(canvas.points()[1].x, 16.0f);
    EXPECT_EQ(canvas.points()[1].y, 28.0f);
}

TEST(HudCanvasTest, ContoursNeedMoreThanTwoPoints)
{
    HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    canvas.addContours({{0, 0}, {1, 0}}, {2}, hudStyle(0xFFFFFF, 1.0f));
    canvas.addContours({{0, 0}, {1, 0}, {1, 1}}, {3}, hudStyle(0xFFFFFF, 1.0f));
    ASSERT_EQ(canvas.shapes().size(), 1u);
    EXPECT_EQ(canvas.shapes()[0].kind, HudShape::filledContours);
    EXPECT_EQ(canvas.shapes()[0].contourCount, 1u);
    EXPECT_EQ(canvas.contourLengths(), (std::vector<uint32_t>{3}));
}

TEST(HudCanvasTest, OutlinedFillsStrokeThenShadowThenFill)
{
    HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    const std::vector<HudPoint> points = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {2, 1}, {2, 2}, {9, 9}};
    canvas.fillOutlined(points, {4, 3, 1}, 0xF0A51E, 0.5f, true);
    const std::vector<HudShape>& shapes = canvas.shapes();
    ASSERT_EQ(shapes.size(), 4u) << "two contours stroked (not the one of a single point), a shadow and a fill";
    EXPECT_EQ(shapes[0].kind, HudShape::strokedPath);
    EXPECT_EQ(shapes[0].pointCount, 4u);
    EXPECT_EQ(shapes[0].style.red, 56);
    EXPECT_EQ(shapes[1].pointCount, 3u);
    EXPECT_EQ(shapes[2].kind, HudShape::filledContours);
    EXPECT_EQ(shapes[2].style.red, 16);
    EXPECT_EQ(canvas.points()[shapes[2].firstPoint].x, 0.5f);
    EXPECT_EQ(canvas.points()[shapes[2].firstPoint].y, 0.5f);
    EXPECT_EQ(shapes[3].style.red, 120);
    EXPECT_EQ(canvas.points()[shapes[3].firstPoint].x, 0.0f);

    HudCanvas plain(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    plain.fillOutlined(points, {4, 3, 1}, 0xFFFFFF, 1.0f, false);
    ASSERT_EQ(plain.shapes().size(), 1u);
    EXPECT_EQ(plain.shapes()[0].kind, HudShape::filledContours);
}

TEST(HudCanvasTest, ArcsAreCutToAQuarterPixel)
{
    struct Case {
        const char* name;
        float radius;
        float pixelsPerUnit;
        float from;
        float to;
        bool filled;
        uint8_t kind;
        uint32_t points;
        bool closed;
    };
    const Case cases[] = {
        {"a full dot of 10.4 pixels", 2.6f, 4.0f, 0.0f, 6.2831853f, true, HudShape::filledPath, 15, true},
        {"a full ring", 2.6f, 4.0f, 0.0f, 6.2831853f, false, HudShape::strokedPath, 15, true},
        {"a tiny quarter", 0.01f, 1.0f, 0.0f, 1.5707963f, false, HudShape::strokedPath, 3, false},
        {"a tiny filled quarter gets its centre", 0.01f, 1.0f, 0.0f, 1.5707963f, true, HudShape::filledPath, 4, true},
        {"a huge circle stops at 512", 100000.0f, 1.0f, 0.0f, 6.2831853f, false, HudShape::strokedPath, 512, true},
    };
    for (const Case& c : cases) {
        HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, c.pixelsPerUnit);
        canvas.arc({10.0f, 20.0f}, c.radius, c.from, c.to, hudStyle(0xFFFFFF, 1.0f), c.filled);
        ASSERT_EQ(canvas.shapes().size(), 1u) << c.name;
        EXPECT_EQ(canvas.shapes()[0].kind, c.kind) << c.name;
        EXPECT_EQ(canvas.shapes()[0].pointCount, c.points) << c.name;
        EXPECT_EQ(canvas.shapes()[0].closed, c.closed) << c.name;
    }
    HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 4.0f);
    canvas.arc({10.0f, 20.0f}, 2.6f, 0.0f, 6.2831853f, hudStyle(0xFFFFFF, 1.0f), true);
    for (const HudPoint& point : canvas.points())
        EXPECT_NEAR(std::hypot(point.x - 10.0f, point.y - 20.0f), 2.6f, 1e-4f);
}

} // namespace
} // namespace qv
