#include "model/palette_recolour.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PaletteRecolourTest, TransparentTexelsTakeTheirNearestOpaqueIndex)
{
    // Index 0 is transparent; the two opaque texels spread towards each other.
    const std::vector<uint16_t> clut = {0, 0x001F, 0x7C00};
    const std::vector<uint8_t> row = {2, 0, 0, 0, 1, 0};
    EXPECT_EQ(bleedIndices(row, clut, 6, 1, false, false), (std::vector<uint8_t>{2, 2, 2, 1, 1, 1}));
    // Wrapping, the left texel reaches round to the last one first.
    EXPECT_EQ(bleedIndices(row, clut, 6, 1, true, false), (std::vector<uint8_t>{2, 2, 2, 1, 1, 2}));
    // Down a column, and an index past the CLUT counts as transparent.
    EXPECT_EQ(bleedIndices({9, 1, 0}, clut, 1, 3, false, false), (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(bleedIndices({0, 0}, clut, 2, 1, false, false), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(bleedIndices({1, 2, 0}, clut, 2, 1, false, false), (std::vector<uint8_t>{1, 2, 0})); // not w x h
}

TEST(PaletteRecolourTest, UpscalePixelsFollowThePackageColoursIntoTheSampledOnes)
{
    // A two-texel island, red then blue in the package, green then white as sampled.
    const std::vector<uint16_t> package = {0x001F, 0x7C00};
    const std::vector<uint16_t> sampled = {0x03E0, 0x7FFF};
    const std::vector<uint8_t> indices = {0, 1};
    const std::vector<uint8_t> upscale = {255, 0, 0, 255, 188, 0, 188, 200, 0, 0, 255, 255, 10, 20, 30, 40};
    // The first pixel lies on the red texel alone, the second halfway between the two
    // colours, the third is blue, the last lies on the blue texel alone whatever its colour.
    EXPECT_EQ(recolourUpscale(upscale, 4, 1, indices, 2, 1, false, false, package, sampled),
              (std::vector<uint8_t>{0, 255, 0, 255, 188, 255, 188, 200, 255, 255, 255, 255, 255, 255, 255, 40}));
    // Wrapping, the last pixel also sees the red texel and lies halfway between the two.
    EXPECT_EQ(recolourUpscale(upscale, 4, 1, indices, 2, 1, true, false, package, sampled),
              (std::vector<uint8_t>{0, 255, 0, 255, 188, 255, 188, 200, 255, 255, 255, 255, 188, 255, 188, 40}));
}

} // namespace
} // namespace qv
