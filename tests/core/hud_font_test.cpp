#include "core/hud_font.h"

#include <gtest/gtest.h>

#include "core/hud_canvas.h"
#include "hud_test_font.h"
#include "temp_folder.h"

namespace qv {
namespace {

TEST(HudFontTest, ReadsGlyphsKerningAndTheHeader)
{
    test::TempFolder folder;
    const std::string path = folder.write("figures.txt", "# figures\n"
                                                         "font upm=2048 cap=1400 other=1 word\n"
                                                         "g 49 600 M 100 0 L 300 0 Q 300 700 200 1400 Z\n"
                                                         "g 32 250\n"
                                                         "k 49 49 -30\n"
                                                         "k 49 x\n"
                                                         "other line\n");
    HudFont font;
    std::string reason;
    ASSERT_TRUE(font.load(path, reason)) << reason;
    EXPECT_EQ(font.path, path);
    EXPECT_EQ(font.upm, 2048.0f);
    EXPECT_EQ(font.cap, 1400.0f);
    EXPECT_EQ(font.asc, 800.0f) << "a value the header leaves out keeps the font's";
    ASSERT_EQ(font.glyphs.size(), 2u);
    const HudFont::Glyph& one = font.glyphs.at(49);
    EXPECT_EQ(one.advance, 600.0f);
    EXPECT_EQ(one.opCount, 4u);
    EXPECT_EQ(one.minX, 100.0f);
    EXPECT_EQ(one.maxX, 300.0f);
    EXPECT_EQ(one.maxY, 1400.0f);
    const HudFont::Glyph& space = font.glyphs.at(32);
    EXPECT_EQ(space.opCount, 0u);
    EXPECT_EQ(space.maxX, 0.0f);
    EXPECT_EQ(font.ops, "MLQZ");
    EXPECT_EQ(font.opStart, (std::vector<uint32_t>{0, 2, 4, 8, 8}));
    EXPECT_EQ(font.numbers.size(), 8u);
    EXPECT_EQ(font.kerning.size(), 1u);
    EXPECT_EQ(font.kerning.at({49, 49}), -30.0f);
}

TEST(HudFontTest, FilesThatMakeNoFont)
{
    test::TempFolder folder;
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"font cap=700\n", ": no glyphs"},
        {"\ng 48\n", ":2: bad glyph"},
        {"g 48 500 M 0 0 L 5\n", ":1: short L"},
        {"g 48 500 M 0 0 X 1 1\n", ":1: bad op X"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.write("font.txt", c.text);
        HudFont font;
        std::string reason;
        EXPECT_FALSE(font.load(path, reason)) << c.text;
        EXPECT_EQ(reason, path + c.message);
        EXPECT_FALSE(font.loaded());
    }
    HudFont font;
    std::string reason;
    EXPECT_FALSE(font.load(folder.path("absent.txt"), reason));
    EXPECT_EQ(reason, "cannot open " + folder.path("absent.txt"));
    EXPECT_EQ(font.path, "") << "a file that does not open leaves the font as it was";
}

HudFont testFont(test::TempFolder& folder, const std::string& text = test::hudTestFont())
{
    HudFont font;
    std::string reason;
    EXPECT_TRUE(font.load(folder.write("test_font.txt", text), reason)) << reason;
    return font;
}

TEST(HudFontTest, MeasuresTexts)
{
    test::TempFolder folder;
    const HudFont font = testFont(folder);
    struct Case {
        const char* text;
        HudTextStyle style;
        float left, right, top, bottom, advance;
    };
    const Case cases[] = {
        {"10", {7, 0, 0, 1}, 1.0f, 7.5f, -7.0f, 0.0f, 8.0f},
        {"10", {7, 0.5f, 0, 1}, 1.0f, 11.0f, -7.0f, 0.0f, 11.5f},
        {"10", {7, 0, 0, 2}, 2.0f, 15.0f, -7.0f, 0.0f, 16.0f},
        {"1", {7, 0, 0.5f, 1}, 1.0f, 5.5f, -7.0f, 0.0f, 3.0f},
        {"-", {7, 0, 0, 1}, 0.5f, 3.5f, -4.0f, -3.0f, 4.0f},
        {"\xC3\xA9", {7, 0, 0, 1}, 0.5f, 4.5f, -7.0f, 0.0f, 5.0f}, // a missing glyph draws as "?"
        {" ", {7, 0, 0, 1}, 0.0f, 0.0f, 0.0f, 0.0f, 2.5f},         // a glyph without points advances
        {"", {7, 0, 0, 1}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const HudBox box = measure(font, c.text, c.style);
        EXPECT_FLOAT_EQ(box.left, c.left) << c.text;
        EXPECT_FLOAT_EQ(box.right, c.right) << c.text;
        EXPECT_FLOAT_EQ(box.top, c.top) << c.text;
        EXPECT_FLOAT_EQ(box.bottom, c.bottom) << c.text;
        EXPECT_FLOAT_EQ(advanceOf(font, c.text, c.style), c.advance) << c.text;
    }
    EXPECT_EQ(advanceOf(HudFont(), "10", {7, 0, 0, 1}), 0.0f) << "a font without glyphs measures nothing";
}

TEST(HudFontTest, KerningMovesThePen)
{
    test::TempFolder folder;
    const HudFont font = testFont(folder, test::hudTestFont() + "k 49 48 -100\n");
    EXPECT_FLOAT_EQ(advanceOf(font, "10", {7, 0, 0, 2}), 14.0f);
    EXPECT_FLOAT_EQ(advanceOf(font, "01", {7, 0, 0, 2}), 16.0f);
}

TEST(HudFontTest, DigitCellsAndFittedDigits)
{
    test::TempFolder folder;
    const HudFont font = testFont(folder);
    const DigitCells cells = digitCells(font, "1'23\"4:", {7, 0, 0, 1});
    EXPECT_FLOAT_EQ(cells.cell, 5.0f);
    EXPECT_EQ(cells.widths, (std::vector<float>{5.0f, 1.5f, 5.0f, 5.0f, 2.5f, 5.0f, 2.0f}));
    EXPECT_FLOAT_EQ(cells.total, 26.0f);

    const HudTextStyle pitched = fitDigits(font, 12.0f, 7.0f, 8.0f);
    EXPECT_EQ(pitched.size, 12.0f);
    EXPECT_NEAR(measure(font, "8", pitched).width(), 7.0f, 1e-5f);
    EXPECT_NEAR(advanceOf(font, "88", pitched) - advanceOf(font, "8", pitched), 8.0f, 1e-5f);
    const HudTextStyle unpitched = fitDigits(font, 10.0f, 7.0f, 0.0f);
    EXPECT_NEAR(measure(font, "8", unpitched).width(), 7.0f, 1e-5f);
    EXPECT_EQ(unpitched.tracking, 0.0f);
}

TEST(HudFontTest, OutlinesATextAsOneContourSet)
{
    test::TempFolder folder;
    const HudFont font = testFont(folder);
    HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    outlineText(font, "18", {7, 0, 0, 1}, {100.0f, 50.0f}, 0.2f, canvas, 0xFFFFFF, 1.0f, false);
    ASSERT_EQ(canvas.shapes().size(), 1u);
    EXPECT_EQ(canvas.shapes()[0].contourCount, 3u) << "the 1, and the 8 with its hole";
    EXPECT_EQ(canvas.contourLengths(), (std::vector<uint32_t>{4, 4, 4})) << "a corner repeating the start is left out";
    EXPECT_FLOAT_EQ(canvas.points()[0].x, 101.0f);
    EXPECT_FLOAT_EQ(canvas.points()[0].y, 50.0f);
    EXPECT_FLOAT_EQ(canvas.points()[2].y, 43.0f) << "y grows downward";
    EXPECT_FLOAT_EQ(canvas.points()[4].x, 103.5f) << "the 8 starts a 1's advance on";

    HudCanvas missing(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    outlineText(font, "\x01", {7, 0, 0, 1}, {0.0f, 0.0f}, 0.2f, missing, 0xFFFFFF, 1.0f, false);
    ASSERT_EQ(missing.shapes().size(), 1u) << "drawn as the question mark";
    EXPECT_FLOAT_EQ(missing.points()[0].x, 0.5f);
}

TEST(HudFontTest, CurvesAreCutToTheToleranceAtMostSixtyFourTimes)
{
    test::TempFolder folder;
    const HudFont font = testFont(folder, "font cap=700\ng 111 500 M 0 350 C 0 0 700 0 700 350 Z\n");
    struct Case {
        float tolerance;
        uint32_t points;
    };
    // At size 7 a canvas unit is 100 font units; the tolerance is at least 0.001 font units.
    const Case cases[] = {{0.0001f, 65}, {1.0f, 4}};
    for (const Case& c : cases) {
        HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        outlineText(font, "o", {7, 0, 0, 1}, {0.0f, 0.0f}, c.tolerance, canvas, 0xFFFFFF, 1.0f, false);
        ASSERT_EQ(canvas.shapes().size(), 1u) << c.tolerance;
        EXPECT_EQ(canvas.shapes()[0].pointCount, c.points) << c.tolerance;
    }
}

TEST(HudFontTest, ACurveOfADamagedFontTooLongToCountIsCutSixtyFourTimes)
{
    test::TempFolder folder;
    const HudFont font = testFont(folder,
                                  "font cap=700\ng 111 500 M 0 350 Q 5 0 35000000000000000000000000000 350 Z\n");
    HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    outlineText(font, "o", {7, 0, 0, 1}, {0.0f, 0.0f}, 1.0f, canvas, 0xFFFFFF, 1.0f, false);
    ASSERT_EQ(canvas.shapes().size(), 1u);
    EXPECT_EQ(canvas.shapes()[0].pointCount, 65u);
}

} // namespace
} // namespace qv
