#include "world/atmosphere/white_balance.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(WhiteBalanceTest, NeutralIsTheIdentityAndInactive)
{
    const WhiteBalance look = whiteBalanceMatrices(0.0f, 0.0f);
    EXPECT_FALSE(look.active);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(look.forward[i], identity[i]);
        EXPECT_EQ(look.inverse[i], identity[i]);
    }
}

TEST(WhiteBalanceTest, TheInverseUndoesTheLook)
{
    const float settings[][2] = {{20.0f, 0.0f}, {0.0f, -35.0f}, {-100.0f, 100.0f}, {100.0f, -100.0f}, {0.5f, 0.0f}};
    for (const auto& s : settings) {
        SCOPED_TRACE(testing::Message() << s[0] << " " << s[1]);
        const WhiteBalance look = whiteBalanceMatrices(s[0], s[1]);
        EXPECT_TRUE(look.active);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                float sum = 0.0f;
                for (int k = 0; k < 3; ++k)
                    sum += look.forward[r * 3 + k] * look.inverse[k * 3 + c];
                // The cone matrices are inverses of each other to five figures.
                EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 2e-4f) << r << c;
            }
    }
}

TEST(WhiteBalanceTest, MatricesWorkedOutFromTheChromaticity)
{
    // A whole step warmer (t = 1): x = 0.26271 and y = 0.271833; the cone gains are 1.104110,
    // 1.007259 and 0.639439. A whole step cooler with a whole step of tint: x = 0.41271,
    // y = 0.448394, gains 0.900795, 0.984442 and 3.387350. Worked in double precision.
    const struct {
        float temperature, tint;
        float forward[9], inverse[9];
    } cases[] = {
        {65.0f,
         0.0f,
         {1.115552f, 0.153420f, 0.011043f, -0.007950f, 0.996048f, -0.000293f, -0.010664f, -0.052548f, 0.639209f},
         {0.895279f, -0.138721f, -0.015530f, 0.007150f, 1.002883f, 0.000337f, 0.015524f, 0.080134f, 1.564213f}},
        {-65.0f,
         65.0f,
         {0.889713f, -0.139151f, -0.058132f, 0.006882f, 0.994210f, 0.000887f, 0.060705f, 0.330671f, 3.388674f},
         {1.121483f, 0.150576f, 0.019199f, -0.007745f, 1.004870f, -0.000396f, -0.019335f, -0.100753f, 0.294797f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.temperature << " " << c.tint);
        const WhiteBalance look = whiteBalanceMatrices(c.temperature, c.tint);
        EXPECT_TRUE(look.active);
        for (int i = 0; i < 9; ++i) {
            EXPECT_NEAR(look.forward[i], c.forward[i], 2e-5f) << i;
            EXPECT_NEAR(look.inverse[i], c.inverse[i], 2e-5f) << i;
        }
    }
    // Only both at exactly 0 leave the balance off.
    EXPECT_TRUE(whiteBalanceMatrices(0.0f, -0.01f).active);
}

} // namespace
} // namespace qv
