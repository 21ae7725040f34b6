#include "core/hud_font.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(reason, "cannot read " + folder.path("absent.txt"));
    EXPECT_EQ(font.path, "") << "a file that does not open leaves the font as it was";
}

} // namespace
} // namespace qv
