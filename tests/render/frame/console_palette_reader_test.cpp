#include "render/frame/console_palette_reader.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ConsolePaletteReaderTest, FailEmptiesTheRecordAndReplacesTheMessage)
{
    std::string message = "an earlier note";
    ConsolePaletteRecord palette;
    palette.read = true;
    palette.texturePage = 0x85;
    palette.clutX = 3, palette.clutY = 480;
    palette.islandX0 = 1, palette.islandY0 = 2, palette.islandX1 = 30, palette.islandY1 = 40;
    palette.wrapU = palette.wrapV = palette.semiTransparent = true;
    palette.words = {1, 2, 3};
    palette.indices = {4, 5};
    ConsolePaletteReader reader(message, palette);
    reader.fail("its clut is outside video memory");
    EXPECT_EQ(message, "its clut is outside video memory");
    EXPECT_FALSE(palette.read);
    EXPECT_EQ(palette.texturePage, 0);
    EXPECT_EQ(palette.clutX + palette.clutY, 0);
    EXPECT_EQ(palette.islandX0 + palette.islandY0 + palette.islandX1 + palette.islandY1, 0);
    EXPECT_FALSE(palette.wrapU || palette.wrapV || palette.semiTransparent);
    EXPECT_TRUE(palette.words.empty());
    EXPECT_EQ(palette.words.capacity(), 0u);
    EXPECT_TRUE(palette.indices.empty());
    EXPECT_EQ(palette.indices.capacity(), 0u);
}

} // namespace
} // namespace qv
