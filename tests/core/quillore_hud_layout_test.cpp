#include <gtest/gtest.h>

#include <cmath>

#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "core/quillore_module.h"
#include "core/race_hud_painting.h"

namespace qv {
namespace {

constexpr float pi = 3.14159265358979f;

class QuilloreHudLayoutTest : public ::testing::Test {
protected:
    QuilloreHudLayoutTest() { EXPECT_TRUE(painting.loaded); }

    bool draw(HudCanvas& canvas, const HudState& drawn, const HudState* previous = nullptr, float t = 0.0f)
    {
        const std::vector<uint8_t> bytes = hudStateBytes(drawn);
        const std::vector<uint8_t> before = previous ? hudStateBytes(*previous) : std::vector<uint8_t>();
        HudDraw request{bytes.data(), bytes.size(), before.data(), before.size(), t};
        return module.hudNumbers(request, canvas);
    }

    test::RaceHudPainting painting;
    test::TempFolder& folder = painting.folder;
    QuilloreModule& module = painting.module;
    HudState& state = painting.state;
};

TEST_F(QuilloreHudLayoutTest, DrawsNothingWithoutAStateOrFonts)
{
    HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    HudDraw request;
    EXPECT_FALSE(module.hudNumbers(request, canvas));
    HudState none = state;
    none.elements = 0;
    EXPECT_TRUE(draw(canvas, none));
    EXPECT_TRUE(canvas.shapes().empty()) << "no element, no shape";
    QuilloreModule fontless(folder.root().string());
    const std::vector<uint8_t> bytes = hudStateBytes(state);
    request = {bytes.data(), bytes.size(), nullptr, 0, 0.0f};
    EXPECT_FALSE(fontless.hudNumbers(request, canvas));
    EXPECT_TRUE(canvas.shapes().empty());
}

TEST_F(QuilloreHudLayoutTest, AWiderCanvasMovesTheRightColumnAndHalfTheSplit)
{
    struct Case {
        uint32_t element;
        float shift;
    };
    const Case cases[] = {{hudPlaceBit, 0.0f},    {hudRecordBit, 107.0f}, {hudLimitBit, 107.0f}, {hudMapBit, 0.0f},
                          {hudEngineBit, 107.0f}, {hudSectionBit, 0.0f},  {hudSplitBit, 53.5f}};
    for (const Case& c : cases) {
        HudState one = state;
        one.elements = c.element;
        HudCanvas narrow(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        HudCanvas wide(427.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(draw(narrow, one));
        ASSERT_TRUE(draw(wide, one));
        ASSERT_FALSE(narrow.shapes().empty()) << c.element;
        ASSERT_EQ(narrow.points().size(), wide.points().size()) << c.element;
        for (std::size_t i = 0; i < narrow.points().size(); ++i) {
            ASSERT_NEAR(wide.points()[i].x - narrow.points()[i].x, c.shift, 1e-3f) << c.element << " point " << i;
            ASSERT_NEAR(wide.points()[i].y, narrow.points()[i].y, 1e-3f) << c.element << " point " << i;
        }
    }
}

TEST_F(QuilloreHudLayoutTest, ThePlaceBlockWhereItIsDrawn)
{
    HudState place = state;
    place.elements = hudPlaceBit;
    HudCanvas canvas(320.0f, 2.0f, 5.0f, 7.0f, 1.0f);
    ASSERT_TRUE(draw(canvas, place));
    // The R of "RANK" starts at its box's left edge on the baseline, in target units.
    EXPECT_FLOAT_EQ(canvas.points()[0].x, 2.0f * 14.0f + 5.0f);
    EXPECT_FLOAT_EQ(canvas.points()[0].y, 2.0f * 24.0f + 7.0f);
    // The place "2" at size 20 is 400 / 35 wide; the bar stands 5 units to its right.
    const float bar = 14.0f + 400.0f / 35.0f + 5.0f;
    bool barFound = false;
    for (const HudShape& shape : canvas.shapes()) {
        if (shape.kind != HudShape::filledContours || shape.pointCount != 4 || shape.style.red != 255)
            continue;
        const HudPoint& corner = canvas.points()[shape.firstPoint];
        if (std::fabs(corner.x - (2.0f * bar + 5.0f)) < 1e-3f && std::fabs(corner.y - (2.0f * 28.0f + 7.0f)) < 1e-3f)
            barFound = true;
    }
    EXPECT_TRUE(barFound);
}

TEST_F(QuilloreHudLayoutTest, ThePodiumPulsesThePlace)
{
    struct Case {
        uint8_t onPodium;
        uint8_t pulse;
        uint8_t red, green, blue;
    };
    const Case cases[] = {
        {1, 0, 120, 83, 15},    // amber at half brightness
        {1, 16, 240, 165, 30},  // amber at full
        {1, 48, 255, 255, 255}, // q = -64: white at full
        {0, 16, 255, 255, 255},
    };
    for (const Case& c : cases) {
        HudState place = state;
        place.elements = hudPlaceBit;
        place.onPodium = c.onPodium;
        place.pulse = c.pulse;
        HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(draw(canvas, place));
        // The shapes: RANK (4 strokes, shadow, fill), then the place's stroke, shadow and fill.
        ASSERT_GE(canvas.shapes().size(), 9u);
        const HudShape& fill = canvas.shapes()[8];
        EXPECT_EQ(fill.kind, HudShape::filledContours);
        EXPECT_EQ(fill.style.red, c.red) << int(c.pulse);
        EXPECT_EQ(fill.style.green, c.green) << int(c.pulse);
        EXPECT_EQ(fill.style.blue, c.blue) << int(c.pulse);
    }
}

TEST_F(QuilloreHudLayoutTest, TheLastLapFlag)
{
    const auto shapeCount = [&](uint8_t lap, uint8_t laps) {
        HudState place = state;
        place.elements = hudPlaceBit;
        place.lap = lap;
        place.laps = laps;
        HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(draw(canvas, place));
        return canvas.shapes().size();
    };
    const std::size_t plain = shapeCount(2, 3);
    EXPECT_EQ(shapeCount(3, 3), plain + 18);
    EXPECT_EQ(shapeCount(4, 3), plain + 18);
    EXPECT_EQ(shapeCount(5, 0), plain);
}

TEST_F(QuilloreHudLayoutTest, SixLapsPutTheTimeLimitLower)
{
    HudState limit = state;
    limit.elements = hudLimitBit;
    limit.laps = 6;
    HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(draw(canvas, limit));
    EXPECT_FLOAT_EQ(canvas.points()[0].x, 233.0f) << "the T of TIMELIMIT";
    EXPECT_FLOAT_EQ(canvas.points()[0].y, 116.0f);

    HudState record = limit;
    record.elements = hudRecordBit;
    HudCanvas rows(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(draw(rows, record));
    float lowest = 0.0f;
    for (const HudPoint& point : rows.points())
        lowest = std::max(lowest, point.y);
    EXPECT_FLOAT_EQ(lowest, 102.5f) << "the sixth row's baseline at 102, with its shadow";
}

// The rev needle's tip: the middle of the outer end of the needle's last quad.
bool needlePointsAt(const HudCanvas& canvas, float revolutions)
{
    const float angle = (2560.0f - 0.256f * revolutions) / 4096.0f * 2.0f * pi;
    const float tipX = 274.5f + 33.0f * std::cos(angle);
    const float tipY = 191.5f - 33.0f * std::sin(angle);
    for (const HudShape& shape : canvas.shapes()) {
        if (shape.kind != HudShape::filledContours || shape.pointCount != 4)
            continue;
        const HudPoint& a = canvas.points()[shape.firstPoint + 1];
        const HudPoint& b = canvas.points()[shape.firstPoint + 2];
        if (std::fabs((a.x + b.x) / 2.0f - tipX) < 1e-3f && std::fabs((a.y + b.y) / 2.0f - tipY) < 1e-3f &&
            std::fabs(std::hypot(a.x - b.x, a.y - b.y) - 2.0f) < 1e-3f)
            return true;
    }
    return false;
}

TEST_F(QuilloreHudLayoutTest, TheNeedleMovesTowardThePreviousRevolutions)
{
    HudState engine = state;
    engine.elements = hudEngineBit;
    HudState before = engine;
    before.rpm = 6000;
    struct Case {
        const HudState* previous;
        float t;
        float revolutions;
    };
    const Case cases[] = {{&before, 0.5f, 5000.0f},
                          {&before, 0.0f, 4000.0f},
                          {&before, 3.0f, 6000.0f},
                          {nullptr, 0.5f, 4000.0f}};
    for (const Case& c : cases) {
        HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(draw(canvas, engine, c.previous, c.t));
        EXPECT_TRUE(needlePointsAt(canvas, c.revolutions)) << c.t << " " << c.revolutions;
        EXPECT_FALSE(needlePointsAt(canvas, c.revolutions + 500.0f)) << c.t << " " << c.revolutions;
    }
    HudState redline = engine;
    redline.rpm = 20000;
    HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(draw(canvas, redline));
    EXPECT_TRUE(needlePointsAt(canvas, 10000.0f)) << "the needle stops at 10000";
}

TEST_F(QuilloreHudLayoutTest, AGearOutsideOneToNineIsBlank)
{
    const auto shapeCount = [&](uint16_t gear) {
        HudState engine = state;
        engine.elements = hudEngineBit;
        engine.gear = gear;
        HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(draw(canvas, engine));
        return canvas.shapes().size();
    };
    const std::size_t blank = shapeCount(0);
    EXPECT_EQ(shapeCount(3), blank + 3) << "a lit digit: its stroke, shadow and fill";
    EXPECT_EQ(shapeCount(10), blank);
    EXPECT_EQ(shapeCount(uint16_t(-2)), blank);
}

TEST_F(QuilloreHudLayoutTest, TheSpeedReadoutStaysWithinThreeDigits)
{
    const auto pointsFor = [&](uint16_t speed) {
        HudState engine = state;
        engine.elements = hudEngineBit;
        engine.speed = speed;
        HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(draw(canvas, engine));
        std::vector<float> coordinates;
        for (const HudPoint& point : canvas.points()) {
            coordinates.push_back(point.x);
            coordinates.push_back(point.y);
        }
        return coordinates;
    };
    // At half a mile per hour a unit: 2400 is 1200 mph, shown as 999 like 1998.
    EXPECT_EQ(pointsFor(2400), pointsFor(1998));
    EXPECT_NE(pointsFor(1996), pointsFor(1998));
    EXPECT_EQ(pointsFor(uint16_t(-40)), pointsFor(0)) << "a negative speed shows 000";
    EXPECT_NE(pointsFor(2), pointsFor(0));
}

TEST_F(QuilloreHudLayoutTest, TheMapAndItsDots)
{
    HudState map = state;
    map.elements = hudMapBit;
    HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(draw(canvas, map));
    ASSERT_EQ(canvas.shapes().size(), 3u + 2u);
    EXPECT_EQ(canvas.points()[0].x, 5.6f);
    EXPECT_EQ(canvas.shapes()[4].style.blue, 0xF0) << "car 9 takes the colour of car 1";

    map.mapName[0] = '\0';
    HudCanvas dotsOnly(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(draw(dotsOnly, map));
    EXPECT_EQ(dotsOnly.shapes().size(), 2u);
}

} // namespace
} // namespace qv
