#include "world/host/lamp_angle_runs.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(LampAngleRunsTest, EvenStepsMakeRunsAndTooManyAreRefused)
{
    std::vector<AngleRun> runs;
    ASSERT_TRUE(lampAngleRuns({0, 10, 20, 30, 45, 60}, runs));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 0.0f);
    EXPECT_EQ(runs[0].step, 10.0f);
    EXPECT_EQ(runs[0].count, 3u);
    EXPECT_EQ(runs[1].first, 30.0f);
    EXPECT_EQ(runs[1].step, 15.0f);
    EXPECT_EQ(runs[1].count, 2u);

    ASSERT_TRUE(lampAngleRuns({0.0f, 0.1f, 0.2f, 0.3f}, runs)) << "float rounding stays in one run";
    EXPECT_EQ(runs.size(), 1u);
    ASSERT_TRUE(lampAngleRuns({5}, runs));
    EXPECT_TRUE(runs.empty()) << "one angle has no step";

    // Each step another: eight runs are held, nine refused.
    std::vector<float> angles = {0};
    for (int i = 1; i <= 9; ++i)
        angles.push_back(angles.back() + float(i));
    EXPECT_FALSE(lampAngleRuns(angles, runs));
    angles.pop_back();
    EXPECT_TRUE(lampAngleRuns(angles, runs));
    EXPECT_EQ(runs.size(), 8u);
}

} // namespace
} // namespace qv
