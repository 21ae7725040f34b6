#include "model/console_palette_reader.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ConsolePaletteReaderTest, FailEmptiesThePaletteAndReplacesTheMessage)
{
    std::string message = "an earlier note";
    ModelAsset::ConsolePalette palette;
    palette.valid = true;
    palette.tpage = 0x85;
    palette.clutX = 3, palette.clutY = 480;
    palette.islandX0 = 1, palette.islandY0 = 2, palette.islandX1 = 30, palette.islandY1 = 40;
    palette.wrapU = palette.wrapV = palette.semi = true;
    palette.words = {1, 2, 3};
    palette.indices = {4, 5};
    ConsolePaletteReader reader(message, palette);
    reader.fail("its clut is outside video memory");
    EXPECT_EQ(message, "its clut is outside video memory");
    EXPECT_FALSE(palette.valid);
    EXPECT_EQ(palette.tpage, 0);
    EXPECT_EQ(palette.clutX + palette.clutY, 0);
    EXPECT_EQ(palette.islandX0 + palette.islandY0 + palette.islandX1 + palette.islandY1, 0);
    EXPECT_FALSE(palette.wrapU || palette.wrapV || palette.semi);
    EXPECT_TRUE(palette.words.empty());
    EXPECT_EQ(palette.words.capacity(), 0u);
    EXPECT_TRUE(palette.indices.empty());
    EXPECT_EQ(palette.indices.capacity(), 0u);
}

} // namespace
} // namespace qv
