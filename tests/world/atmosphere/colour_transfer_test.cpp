#include "world/atmosphere/colour_transfer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(ColourTransferTest, SigmoidInverseFindsTheInput)
{
    for (float x : {0.0f, 0.1f, 0.35f, 0.5f, 0.8f, 1.0f}) {
        const float s = ((((((15.5f * x - 40.14f) * x + 31.96f) * x - 6.868f) * x + 0.4298f) * x + 0.1191f) * x) -
                        0.00232f;
        EXPECT_NEAR(contrastCurveInverse(s), x, 1e-4) << x;
    }
    EXPECT_LT(contrastCurveInverse(-5.0f), 1e-6f);
    EXPECT_GT(contrastCurveInverse(5.0f), 1.0f - 1e-6f);
}

TEST(ColourTransferTest, GamutStepPullsTowardLuminance)
{
    const struct {
        Rgb in;
        bool inside;
        Rgb out;
    } cases[] = {
        {{0.2f, 0.5f, 0.1f}, true, {0.2f, 0.5f, 0.1f}},
        {{-0.5f, -0.1f, 0.2f}, false, {0.0f, 0.0f, 0.2f}}, // luminance below 0: negatives to 0
        {{0.0f, 0.0f, 0.0f}, true, {0.0f, 0.0f, 0.0f}},    // a zero channel is inside
        {{0.0f, 1.0f, 0.5f}, true, {0.0f, 1.0f, 0.5f}},
        {{-1e-7f, 0.5f, 0.5f}, false, {0.0f, 0.5f, 0.5f}}, // barely outside: pulled onto the edge
    };
    for (const auto& c : cases) {
        Rgb colour = c.in;
        EXPECT_EQ(clipToGamut(colour), c.inside);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(colour[size_t(i)], c.out[size_t(i)]);
    }
    Rgb pulled{1.0f, 0.5f, -0.2f};
    EXPECT_FALSE(clipToGamut(pulled));
    EXPECT_NEAR(std::min({pulled[0], pulled[1], pulled[2]}), 0.0f, 1e-6);
    EXPECT_NEAR(0.2126f * pulled[0] + 0.7152f * pulled[1] + 0.0722f * pulled[2],
                0.2126f * 1.0f + 0.7152f * 0.5f - 0.0722f * 0.2f, 1e-5); // luminance kept
}

TEST(ColourTransferTest, CurvesGiveFiniteOrderedLight)
{
    for (int curve : {1, 2, 3}) {
        Rgb white;
        Rgb grey;
        Rgb dark;
        colourTransfer(curve, {1.0f, 1.0f, 1.0f}, white);
        EXPECT_TRUE(colourTransfer(curve, {0.5f, 0.5f, 0.5f}, grey)) << curve;
        colourTransfer(curve, {0.1f, 0.1f, 0.1f}, dark);
        for (int c = 0; c < 3; ++c) {
            EXPECT_TRUE(std::isfinite(white[size_t(c)])) << curve;
            EXPECT_LT(dark[size_t(c)], grey[size_t(c)]) << curve;
            EXPECT_LT(grey[size_t(c)], white[size_t(c)]) << curve;
        }
    }
}

} // namespace
} // namespace qv
