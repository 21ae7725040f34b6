#include "render/pass_prep/tile_ground_passes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qv {
namespace {

TEST(TileGroundPassesTest, TheSamplerFollowsTheFilterAndTheAtlasSide)
{
    struct Case {
        uint32_t anisotropy;
        bool mips;
        uint32_t side;
        TileSamplerChoice expected;
    };
    const Case cases[] = {
        {0, true, 2048, {1, 1, 11}},   // trilinear with anisotropy 1; 2048 at scale 1 gives level 11
        {24, true, 2048, {2, 16, 11}}, // anisotropic, held to 16
        {2, true, 3000, {2, 2, 11}},   {8, false, 2048, {0, 8, 0}}, // no mip levels: point, level 0
        {1, true, 0, {1, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tileSamplerChoice(c.anisotropy, c.mips, c.side), c.expected) << c.anisotropy << " " << c.side;
}

TEST(TileGroundPassesTest, OneToThreePassesOverTheChunks)
{
    using Passes = std::vector<TileGroundPass>;
    EXPECT_EQ(tileGroundPasses(false, false, false, false), (Passes{{0, 0, 0, 0}})) << "exactly one pass";
    EXPECT_EQ(tileGroundPasses(true, false, true, false), (Passes{{0, 0, 1, 0}})) << "no pre-pass without depth";
    EXPECT_EQ(tileGroundPasses(true, true, true, false), (Passes{{0, 1, 2, 0}, {0, 2, 1, 0}, {1, 2, 2, 1}}));
    EXPECT_EQ(tileGroundPasses(false, true, false, true), (Passes{{0, 1, 0, 1}})) << "the view marks already";
    // The colour pass laying the mark itself: no pass of its own for the mark.
    EXPECT_EQ(tileGroundPasses(false, true, false, false, true), (Passes{{0, 1, 0, 1}}));
    EXPECT_EQ(tileGroundPasses(true, true, true, false, true), (Passes{{0, 1, 2, 0}, {0, 2, 1, 1}}));
    EXPECT_EQ(tileGroundPasses(true, true, true, true, true), (Passes{{0, 1, 2, 1}, {0, 2, 1, 1}}));
    EXPECT_EQ(tileGroundPasses(true, false, true, false, true), (Passes{{0, 0, 1, 0}})) << "nothing to mark";
}

TEST(TileGroundPassesTest, TheLivePaletteTakesARowForEvery256Bytes)
{
    // Floats of the palette, four a word: 63 floats fill no row, 64 one; a part row is left out.
    const std::pair<size_t, uint32_t> cases[] = {{0, 0}, {63, 0}, {64, 1}, {130, 2}, {512, 8}, {4096, 64}};
    for (const auto& [floats, rows] : cases)
        EXPECT_EQ(livePaletteRows(floats), rows) << floats;
}

} // namespace
} // namespace qv
