#include "render/sun/sun_sprite_profile.h"

#include "render/pictures/sprite_profile.h"
#include "world/stage/sun_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qv {
namespace {

// Three bands of falling brightness about the top-left corner, with a transparent rim: a
// fit with outlines, cut at no circle.
std::vector<uint32_t> cornerBands()
{
    std::vector<uint32_t> texels(16 * 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const double d = std::hypot(x + 0.5, y + 0.5);
            const uint32_t v = d < 4 ? 255 : d < 8 ? 170 : d < 12 ? 85 : 0;
            texels[y * 16 + x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    return texels;
}

// A fitted sprite kept as the sun keeps it and read back is the same sprite: its rings and
// their shares, centre, quality, counts, outlines and place.
TEST(SunSpriteProfileTest, AFittedSpriteIsKeptWhole)
{
    const std::vector<uint32_t> texels = cornerBands();
    SpriteProfile fitted = fitSpriteProfile(texels.data(), 16, 16, 32, 64);
    fitted.where = {640, 256, 0, 480, 32, 64, 16, 16};
    ASSERT_TRUE(fitted.accepted);
    ASSERT_EQ(fitted.outlineCount, 3);

    const SunProfile kept = sunProfileOf(fitted);
    EXPECT_TRUE(kept.ok);
    EXPECT_EQ(kept.whyNot, 0);
    EXPECT_EQ(std::string(kept.centre), "top-left corner");
    EXPECT_EQ(kept.centreAt[0], 0.0f);
    EXPECT_EQ(kept.outlineSpan, 1) << "a corner's quarter turn";
    EXPECT_EQ(kept.outlineLevels, 3);
    EXPECT_EQ(kept.levels[2].value, fitted.outlineRadii[2]);
    EXPECT_EQ(kept.points[5].a, fitted.rings[5].coverage);
    EXPECT_EQ(kept.points[47].occ, fitted.ringShares[47]);
    EXPECT_EQ(kept.lit, 256u);
    EXPECT_EQ(kept.where[4], 32);

    const SpriteProfile back = spriteProfileOf(kept);
    for (int k = 0; k < kProfileRings; ++k) {
        EXPECT_EQ(back.rings[size_t(k)].g, fitted.rings[size_t(k)].g) << k;
        EXPECT_EQ(back.rings[size_t(k)].coverage, fitted.rings[size_t(k)].coverage) << k;
        EXPECT_EQ(back.ringShares[size_t(k)], fitted.ringShares[size_t(k)]) << k;
    }
    EXPECT_EQ(back.centreName, fitted.centreName);
    EXPECT_EQ(back.centreX, fitted.centreX);
    EXPECT_EQ(back.centreY, fitted.centreY);
    EXPECT_EQ(back.radiusScale, fitted.radiusScale);
    EXPECT_EQ(back.residual, fitted.residual);
    EXPECT_EQ(back.peak, fitted.peak);
    EXPECT_EQ(back.levels, fitted.levels);
    EXPECT_EQ(back.colours, fitted.colours);
    EXPECT_EQ(back.visible, fitted.visible);
    EXPECT_EQ(back.semiTransparent, fitted.semiTransparent);
    EXPECT_EQ(back.cutAtCircle, fitted.cutAtCircle);
    EXPECT_EQ(back.outlineKind, fitted.outlineKind);
    EXPECT_EQ(back.outlineCount, fitted.outlineCount);
    EXPECT_EQ(back.outlineShapes[1], fitted.outlineShapes[1]);
    EXPECT_EQ(back.offRound, fitted.offRound);
    EXPECT_EQ(back.where, fitted.where);
}

// A disc fading out inside its circle, transparent past it, is cut at the circle, and the
// kept profile says so; a profile a folder gave without a centre or a radius is read about
// its middle with none.
TEST(SunSpriteProfileTest, TheCutAndAFoldersMissingCentreAreKept)
{
    std::vector<uint32_t> disc(16 * 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
            const uint32_t v = uint32_t(std::lround(255 * std::max(0.0, 1 - d / 8)));
            disc[y * 16 + x] = d < 8 ? (0xFF000000u | v << 16 | v << 8 | v) : 0;
        }
    const SpriteProfile fitted = fitSpriteProfile(disc.data(), 16, 16, 0, 0);
    ASSERT_TRUE(fitted.cutAtCircle);
    EXPECT_TRUE(spriteProfileOf(sunProfileOf(fitted)).cutAtCircle);

    SunProfile folder;
    folder.ok = true;
    const SpriteProfile read = spriteProfileOf(folder);
    EXPECT_EQ(read.centreName, "middle");
    EXPECT_EQ(read.radiusScale, 0.0f);
    EXPECT_TRUE(read.accepted);
}

} // namespace
} // namespace qv
