#include "render/pictures/sprite_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace qv {
namespace {

using Texels = std::vector<uint32_t>;

uint32_t grey(int value, int alpha = 255)
{
    const uint32_t v = uint32_t(std::clamp(value, 0, 255));
    return uint32_t(alpha) << 24 | v << 16 | v << 8 | v;
}

Texels sprite(uint32_t w, uint32_t h, const std::function<uint32_t(double, double)>& at)
{
    Texels t(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            t[size_t(y) * w + x] = at(x + 0.5, y + 0.5);
    return t;
}

// Bright in the middle and fading to black at the inscribed circle.
Texels radialGlow(uint32_t side)
{
    const double c = side / 2.0;
    return sprite(side, side, [&](double x, double y) {
        return grey(int(std::lround(255 * std::max(0.0, 1 - std::hypot(x - c, y - c) / c))));
    });
}

TEST(SpriteProfileTest, RadialGlowIsAcceptedAboutTheMiddle)
{
    const Texels glow = radialGlow(16);
    const SpriteProfile p = fitSpriteProfile(glow.data(), 16, 16, 100, 50);
    EXPECT_EQ(p.centreName, "middle");
    EXPECT_TRUE(p.accepted);
    EXPECT_EQ(p.reason, SpriteProfileReason::None);
    EXPECT_FLOAT_EQ(p.centreX, 108);
    EXPECT_FLOAT_EQ(p.centreY, 58);
    EXPECT_NEAR(p.radiusScale, 1 / std::hypot(8.0, 8.0), 1e-6);
    EXPECT_EQ(p.texels, 256u);
    EXPECT_EQ(p.visible, 256);
    EXPECT_GT(p.peak, 200);
    EXPECT_LT(p.residual, 0.25f * p.peak);
    // Brightest at the centre, black past the circle.
    EXPECT_GT(p.rings[0].r, 0.85f);
    EXPECT_LT(p.rings[40].r, 0.01f);
    EXPECT_EQ(p.outlineKind, OutlineSpan::middle);
    EXPECT_EQ(p.ringShares[0], 1.0f);
    EXPECT_EQ(p.ringShares[1], 1.0f);
    EXPECT_LT(p.ringShares[47], 0.2f);
}

TEST(SpriteProfileTest, RefusalsFillOnlyWhatTheyReached)
{
    struct Case {
        const char* name;
        uint32_t w, h;
        Texels texels;
        SpriteProfileReason reason;
        int32_t visible;
    };
    Texels oneSemi(16, grey(200));
    oneSemi[5] = grey(200, 128);
    const Case cases[] = {
        {"over the budget", 65, 64, Texels(65 * 64, grey(255)), SpriteProfileReason::OverBudget, 0},
        {"one semi-transparent texel", 4, 4, oneSemi, SpriteProfileReason::MixedTransparency, 16},
        {"nothing visible", 4, 4, Texels(16, 0x00FFFFFF), SpriteProfileReason::NotRadial, 0},
    };
    for (const Case& c : cases) {
        const SpriteProfile p = fitSpriteProfile(c.texels.data(), c.w, c.h, 0, 0);
        EXPECT_EQ(p.reason, c.reason) << c.name;
        EXPECT_EQ(p.texels, c.w * c.h) << c.name;
        EXPECT_EQ(p.visible, c.visible) << c.name;
        EXPECT_FALSE(p.accepted) << c.name;
        EXPECT_TRUE(p.centreName.empty()) << c.name;
        EXPECT_EQ(p.colours, 0) << c.name;
    }
    const Texels budget = radialGlow(64);
    EXPECT_NE(fitSpriteProfile(budget.data(), 64, 64, 0, 0).reason, SpriteProfileReason::OverBudget);
    EXPECT_STREQ(spriteWhyNotText(uint8_t(SpriteProfileReason::OverBudget)),
                 "the sprite is larger than the fit's cost budget");
    EXPECT_STREQ(spriteWhyNotText(uint8_t(SpriteProfileReason::MixedTransparency)),
                 "opaque and semi-transparent texels in one sprite");
}

TEST(SpriteProfileTest, OneColourTiesEveryCentreAndKeepsTheMiddle)
{
    const Texels flat(64, grey(180));
    const SpriteProfile p = fitSpriteProfile(flat.data(), 8, 8, 0, 0);
    EXPECT_EQ(p.centreName, "middle");
    EXPECT_EQ(p.levels, 1);
    EXPECT_EQ(p.colours, 1);
    EXPECT_EQ(p.outlineKind, OutlineSpan::none);
    EXPECT_EQ(p.outlineCount, 0);
    EXPECT_TRUE(p.accepted);
    EXPECT_NEAR(p.residual, 0, 1e-4);
}

TEST(SpriteProfileTest, DiscWithTransparentCornersIsCutAtItsCircle)
{
    const double c = 8;
    const Texels disc = sprite(16, 16, [&](double x, double y) {
        const double d = std::hypot(x - c, y - c);
        return d < 7.5 ? grey(int(255 - d * 20)) : 0u;
    });
    const SpriteProfile p = fitSpriteProfile(disc.data(), 16, 16, 0, 0);
    EXPECT_EQ(p.centreName, "middle");
    EXPECT_TRUE(p.cutAtCircle);
    const float rmax = 1 / p.radiusScale;
    for (int k = 0; k < kProfileRings; ++k) {
        if (k * rmax / 47 > 7 - 0.25f) {
            EXPECT_EQ(p.rings[size_t(k)].coverage, 0.0f) << k;
        } else if (k * rmax / 47 < 6) {
            EXPECT_GT(p.rings[size_t(k)].coverage, 0.9f) << k;
        }
    }
    EXPECT_TRUE(p.accepted);
}

TEST(SpriteProfileTest, BrighteningOutwardHasNoOutlines)
{
    const Texels ring = sprite(16, 16, [](double x, double y) { return grey(int(std::hypot(x - 8, y - 8) * 20)); });
    const SpriteProfile p = fitSpriteProfile(ring.data(), 16, 16, 0, 0);
    EXPECT_FALSE(profileFallsOff(p.rings));
    EXPECT_EQ(p.outlineKind, OutlineSpan::none);
    EXPECT_EQ(p.outlineCount, 0);
    EXPECT_EQ(p.centreName, "middle");
    EXPECT_TRUE(p.accepted);
}

TEST(SpriteProfileTest, FallOffAllowsFourPercentOfRise)
{
    ProfileRings rings{};
    for (int k = 0; k < kProfileRings; ++k)
        rings[size_t(k)] = {1.0f - k / 60.0f, 1.0f - k / 60.0f, 1.0f - k / 60.0f, 1.0f};
    EXPECT_TRUE(profileFallsOff(rings));
    rings[20].r = rings[20].g = rings[20].b = rings[19].r + 0.03f;
    EXPECT_TRUE(profileFallsOff(rings));
    rings[20].r = rings[20].g = rings[20].b = rings[19].r + 0.05f;
    EXPECT_FALSE(profileFallsOff(rings));
    // Poorly covered rings are not looked at.
    rings[20].coverage = 0.4f;
    EXPECT_TRUE(profileFallsOff(rings));
    EXPECT_FALSE(profileFallsOff(ProfileRings{}));
}

// The ray from (cx, cy) at angle a leaves the white square [lo, hi) x [lo, hi) here.
double squareExit(double cx, double cy, double a, double lo, double hi)
{
    const double dx = std::cos(a), dy = std::sin(a);
    double exit = 1e9;
    if (dx > 1e-9)
        exit = std::min(exit, (hi - cx) / dx);
    if (dx < -1e-9)
        exit = std::min(exit, (lo - cx) / dx);
    if (dy > 1e-9)
        exit = std::min(exit, (hi - cy) / dy);
    if (dy < -1e-9)
        exit = std::min(exit, (lo - cy) / dy);
    return exit;
}

TEST(SpriteProfileTest, OutlineOfASquareAboutTheMiddle)
{
    const Texels square = sprite(8, 8,
                                 [](double x, double y) { return grey(x > 2 && x < 6 && y > 2 && y < 6 ? 255 : 0); });
    const SpriteProfile p = fitSpriteProfile(square.data(), 8, 8, 0, 0);
    ASSERT_EQ(p.centreName, "middle");
    EXPECT_EQ(p.outlineKind, OutlineSpan::middle);
    ASSERT_EQ(p.outlineCount, 1);
    double sum = 0;
    for (int j = 0; j < kOutlineDirections; ++j) {
        const double a = 2 * std::numbers::pi * (j + 0.5) / 64 - std::numbers::pi;
        sum += squareExit(4, 4, a, 2, 6);
    }
    // Each ray's last white sample lies within one step of where it leaves the square.
    EXPECT_NEAR(p.outlineRadii[0], sum / 64, 0.05);
    // Under 2.5 texels an outline is drawn round.
    ASSERT_LT(p.outlineRadii[0], 2.5f);
    for (float v : p.outlineShapes[0])
        EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(p.offRound, 0.0f);
}

TEST(SpriteProfileTest, OutlinesOfBandsAboutACorner)
{
    // Three bands of falling brightness about the top-left corner.
    const Texels bands = sprite(16, 16, [](double x, double y) {
        const double d = std::hypot(x, y);
        return grey(d < 4 ? 255 : d < 8 ? 170 : d < 12 ? 85 : 0);
    });
    const SpriteProfile p = fitSpriteProfile(bands.data(), 16, 16, 0, 0);
    ASSERT_EQ(p.centreName, "top-left corner");
    EXPECT_EQ(p.outlineKind, OutlineSpan::corner);
    ASSERT_EQ(p.outlineCount, 3);
    const float expected[3] = {4, 8, 12};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.outlineRadii[size_t(i)], expected[i], 0.6f) << i;
        for (float v : p.outlineShapes[size_t(i)]) {
            EXPECT_GT(v, 0.85f) << i;
            EXPECT_LT(v, 1.15f) << i;
        }
    }
    EXPECT_LT(p.outlineRadii[0], p.outlineRadii[1]);
    EXPECT_LT(p.outlineRadii[1], p.outlineRadii[2]);
    EXPECT_GT(p.offRound, 0.0f);
    EXPECT_LT(p.offRound, 0.1f);
}

} // namespace
} // namespace qv
