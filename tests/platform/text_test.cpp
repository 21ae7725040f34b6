#include "platform/text.h"

#include "platform/surface.h"
#include "platform/text_fake.h"
#include "platform/text_ttf.h"
#include "platform/window.h"

#include <gtest/gtest.h>

namespace qv::plat {
namespace {

int32_t characters(const std::string& s)
{
    return int32_t(s.size());
}

TEST(TextTest, LinesBreakAtSpacesAndLineEnds)
{
    const struct {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {}},
        {"one two three", 100, {"one two three"}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 6, {"one", "two", "three"}},
        {"unbreakable word", 4, {"unbreakable", "word"}},
        {"a\nb\r\n\nc", 100, {"a", "b", "", "c"}},
        {"  spaced   out  ", 100, {"spaced out"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(breakLines(c.text, c.width, characters), c.lines) << c.text;
}

TEST(TextTest, FakeMetricsAreHalfTheHeightACharacterAndOneHeightALine)
{
    FakeTextDrawer text;
    const Font font{20, 400};
    EXPECT_EQ(FakeTextDrawer::lineWidth("héllo", font), 50); // five characters, not six bytes
    EXPECT_EQ(text.measure("aaaa bbbb", 90, font), 20);
    EXPECT_EQ(text.measure("aaaa bbbb", 89, font), 40);

    Surface s(100, 50);
    text.draw(s, {0, 10, 100, 50}, "ab", font, 0x00FFFFFFu);
    ASSERT_EQ(text.drawn.size(), 1u);
    EXPECT_EQ(text.drawn[0].text, "ab");
    EXPECT_EQ(s.pixel(40, 10), 0xFFFFFFFFu); // centred: 20 wide from 40
    EXPECT_EQ(s.pixel(39, 10), 0u);
    EXPECT_EQ(s.pixel(59, 29), 0xFFFFFFFFu);
    EXPECT_EQ(s.pixel(60, 10), 0u);
}

TEST(TextTest, DejaVuDrawsInkCentredAndMeasuresWrappedLines)
{
    TtfTextDrawer text;
    std::string reason;
    ASSERT_TRUE(text.start(reason)) << reason;
    const Font font{24, 400};
    const int32_t oneLine = text.measure("Quillore", 400, font);
    EXPECT_GE(oneLine, 24);
    EXPECT_EQ(text.measure("Quillore Quillore Quillore", 120, font), 3 * oneLine);
    EXPECT_GT(text.measure("Bold", 400, {24, 600}), 0);

    Surface s(200, 40);
    text.draw(s, {0, 0, 200, 40}, "II", font, 0x00FFFFFFu);
    int32_t left = 200, right = -1;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if ((s.pixel(x, y) & 0xFF) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no ink";
    EXPECT_NEAR((left + right) / 2, 100, 4);
}

} // namespace
} // namespace qv::plat
