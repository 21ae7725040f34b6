// The CPU film curves: black stays black, a grey stays grey, brighter stays brighter, and a
// negative channel reads as none.
#include "render/reports/film_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(FilmCurveTest, BlackGreysAndOrder)
{
    for (int32_t curve : {1, 2, 3, 7}) {
        SCOPED_TRACE(curve);
        const auto black = filmCurve(curve, {0, 0, 0});
        for (float v : black)
            EXPECT_NEAR(v, 0.0f, 1e-6f);
        EXPECT_EQ(filmCurve(curve, {-1, -0.5f, -2}), black);
        float previous = 0;
        for (float level : {0.05f, 0.18f, 0.5f, 1.0f, 4.0f}) {
            const auto grey = filmCurve(curve, {level, level, level});
            EXPECT_NEAR(grey[0], grey[1], 2e-3f);
            EXPECT_NEAR(grey[1], grey[2], 2e-3f);
            EXPECT_GT(grey[1], previous);
            EXPECT_LE(grey[1], 1.0f);
            previous = grey[1];
        }
    }
    // The neutral curve keeps a grey's channels exactly equal, and a dark grey is the display
    // encoding of the toe's own value.
    const auto grey = filmCurve(3, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    EXPECT_NEAR(grey[0], std::pow(0.46f, 0.45454544f), 1e-5f);
    const float x = 0.05f;
    EXPECT_NEAR(filmCurve(3, {x, x, x})[0], std::pow(6.25f * x * x, 0.45454544f), 1e-5f);
}

TEST(FilmCurveTest, ThePunchyCurveSpreadsColourFromItsLuminance)
{
    const auto plain = filmCurve(1, {1.0f, 0.4f, 0.1f});
    const auto punchy = filmCurve(2, {1.0f, 0.4f, 0.1f});
    EXPECT_GT(plain[0] - plain[2], 0.0f);
    EXPECT_GT(punchy[0] - punchy[2], plain[0] - plain[2]);
}

} // namespace
} // namespace qv
