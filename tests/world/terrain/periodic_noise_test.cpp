#include "world/terrain/periodic_noise.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PeriodicNoiseTest, ValueNoiseRepeatsWithItsPeriod)
{
    for (float x : {-7.3f, -0.25f, 0.0f, 0.5f, 3.75f})
        for (float z : {-1.5f, 0.1f, 2.9f}) {
            const float v = periodicValueNoise(x, z, 77, 5);
            EXPECT_FLOAT_EQ(periodicValueNoise(x + 5, z, 77, 5), v) << x << "," << z;
            EXPECT_FLOAT_EQ(periodicValueNoise(x, z + 5, 77, 5), v);
            EXPECT_GE(v, -0.5f);
            EXPECT_LT(v, 0.5f);
        }
    EXPECT_NE(periodicValueNoise(0.5f, 0.5f, 1, 4), periodicValueNoise(0.5f, 0.5f, 2, 4));
}

TEST(PeriodicNoiseTest, FbmTilesTheUnitSquare)
{
    for (float period : {1.0f, 3.4f, 26.0f})
        for (float u : {0.0f, 0.25f, 0.8f}) {
            // Equal up to the rounding of the shifted coordinates.
            EXPECT_NEAR(periodicFbm(u + 1, 0.5f, period, 9), periodicFbm(u, 0.5f, period, 9), 1e-5);
            EXPECT_NEAR(periodicFbm(u, 1.5f, period, 9), periodicFbm(u, 0.5f, period, 9), 1e-5);
        }
}

TEST(PeriodicNoiseTest, SmoothstepRampsAndSteps)
{
    EXPECT_EQ(smoothstep(1, 1, 1), 1.0f);
    EXPECT_EQ(smoothstep(1, 1, 0.9f), 0.0f);
    EXPECT_EQ(smoothstep(0, 1, -1), 0.0f);
    EXPECT_EQ(smoothstep(0, 1, 2), 1.0f);
    EXPECT_FLOAT_EQ(smoothstep(0, 2, 1), 0.5f);
    EXPECT_FLOAT_EQ(smoothstep(0, 1, 0.25f), 0.15625f);
}

} // namespace
} // namespace qv
