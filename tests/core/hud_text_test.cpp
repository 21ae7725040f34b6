#include "core/hud_text.h"

#include <gtest/gtest.h>

#include "core/hud_canvas.h"
#include "hud_test_font.h"
#include "temp_folder.h"

namespace qv {
namespace {

class HudTextTest : public ::testing::Test {
protected:
    HudTextTest()
    {
        std::string reason;
        EXPECT_TRUE(font.load(folder.write("font.txt", test::hudTestFont()), reason)) << reason;
    }

    // The x range of a shape's points.
    std::pair<float, float> spanOf(const HudShape& shape) const
    {
        float low = 1e9f;
        float high = -1e9f;
        for (uint32_t i = shape.firstPoint; i < shape.firstPoint + shape.pointCount; ++i) {
            low = std::min(low, canvas.points()[i].x);
            high = std::max(high, canvas.points()[i].x);
        }
        return {low, high};
    }

    test::TempFolder folder;
    HudFont font;
    HudCanvas canvas{320.0f, 1.0f, 0.0f, 0.0f, 1.0f};
};

TEST_F(HudTextTest, AlignedTextsPlaceTheirBoxes)
{
    struct Case {
        int alignment;
        float left;
    };
    // "10" at size 7 spans 1 to 7.5 from its origin.
    const Case cases[] = {{-1, 100.0f}, {1, 93.5f}, {0, 96.75f}};
    for (const Case& c : cases) {
        HudCanvas fresh(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        const HudBox box = drawTextAligned(fresh, font, "10", hudTimeStyle, 100.0f, 50.0f, 0xFFFFFF, 1.0f, true,
                                           c.alignment);
        EXPECT_FLOAT_EQ(box.left, c.left) << c.alignment;
        EXPECT_FLOAT_EQ(box.width(), 6.5f) << c.alignment;
        EXPECT_FLOAT_EQ(box.bottom, 50.0f) << c.alignment;
    }
}

TEST_F(HudTextTest, LcdDigitsSitOverUnlitEights)
{
    drawLcd(canvas, font, "123", hudTimeStyle, 100.0f, 50.0f, 0xF0F0F0, 0x3C3C42);
    const std::vector<HudShape>& shapes = canvas.shapes();
    ASSERT_EQ(shapes.size(), 1u + 3u + 2u) << "the unlit eights, then the outlined digits";
    EXPECT_EQ(shapes[0].kind, HudShape::filledContours);
    EXPECT_EQ(shapes[0].contourCount, 6u);
    EXPECT_EQ(shapes[0].style.red, 0x3C);
    EXPECT_EQ(spanOf(shapes[0]), std::make_pair(86.0f, 100.0f));
    EXPECT_EQ(shapes[5].style.red, 0xF0);
    EXPECT_EQ(spanOf(shapes[5]), std::make_pair(86.5f, 98.0f)) << "the 1 from the first eight's origin";
}

TEST_F(HudTextTest, TabularTimesTakeTheirCells)
{
    const HudBox box = drawTabular(canvas, font, "1'23\"456", hudTimeStyle, 100.0f, 1.0f, 50.0f, 0xFFFFFF);
    EXPECT_FLOAT_EQ(box.left, 61.0f);
    EXPECT_FLOAT_EQ(box.right, 100.0f);
    const std::vector<HudShape>& shapes = canvas.shapes();
    ASSERT_EQ(shapes.size(), 8u * 3u);
    const std::pair<float, float> expected[8] = {{61, 62},    {65.5f, 66},    {68, 72},       {74, 78},
                                                 {80, 81.5f}, {83.5f, 87.5f}, {89.5f, 93.5f}, {96, 100}};
    for (int i = 0; i < 8; ++i) {
        const std::pair<float, float> span = spanOf(shapes[3 * i + 2]);
        EXPECT_NEAR(span.first, expected[i].first, 1e-4f) << i;
        EXPECT_NEAR(span.second, expected[i].second, 1e-4f) << i;
    }

    HudCanvas minus(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    const HudBox dash = drawTabular(minus, font, "-", hudTimeStyle, 100.0f, 1.0f, 50.0f, 0xFFFFFF);
    EXPECT_NEAR(dash.left, 95.0f, 1e-4f) << "a minus is stretched over its whole cell";
    EXPECT_NEAR(dash.right, 100.0f, 1e-4f);
}

TEST_F(HudTextTest, TimeRowsSetLabelColonAndTime)
{
    drawTimeRow(canvas, font, "F", 61234, 36.0f, 233.0f, 310.0f, 0.0f);
    const std::vector<HudShape>& shapes = canvas.shapes();
    ASSERT_EQ(shapes.size(), 10u * 3u);
    EXPECT_FLOAT_EQ(spanOf(shapes[2]).first, 233.0f);
    EXPECT_FLOAT_EQ(spanOf(shapes[5]).first, 233.0f + 5.0f + 2.0f) << "the colon 2 right of the label";
    EXPECT_FLOAT_EQ(spanOf(shapes.back()).second, 310.0f);
}

} // namespace
} // namespace qv
