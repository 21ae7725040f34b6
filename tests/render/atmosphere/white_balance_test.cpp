#include "render/atmosphere/white_balance.h"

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

} // namespace
} // namespace qv
