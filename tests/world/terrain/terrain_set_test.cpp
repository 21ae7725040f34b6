#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TerrainSetTest, APageTexelReadsOnlyItsLowFourBits)
{
    TerrainSet set;
    set.palette_rows = 2;
    set.palettes.assign(32, 0);
    set.palettes[1] = 0x1234;      // row 0, entry 1
    set.palettes[16 + 1] = 0x7FFF; // row 1, entry 1
    set.pages = {{5, 1}};
    set.page_texels.assign(65536, 0);
    set.page_texels[0] = 1;
    set.page_texels[1] = 0x11; // a byte past a 4-bit index: it stays in its row
    set.page_texels[2] = 0xF0; // entry 0: no colour
    EXPECT_EQ(set.texelColour(0, 0, 0, 0), 0x1234);
    EXPECT_EQ(set.texelColour(0, 0, 1, 0), 0x1234);
    EXPECT_EQ(set.texelColour(0, 1, 1, 0), 0x7FFF);
    EXPECT_EQ(set.texelColour(0, 0, 2, 0), 0);
    EXPECT_EQ(set.texelColour(-1, 0, 0, 0), 0);
    EXPECT_EQ(set.texelColour(0, 2, 0, 0), 0); // past the palettes
}

} // namespace
} // namespace qv
