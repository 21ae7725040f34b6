#include "render/d3d12/lights/d3d12_frame_light_keys.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

TEST(FrameLightKeysTest, NumberingSkipsDarkAndMeasuredLamps)
{
    const FrameLightEntry lights[] = {
        {{1, 2, 3}, 10.0f, -1},
        {{4, 5, 6}, 0.0f, -1}, // no reach
        {{7, 8, 9}, 5.0f, 2},  // a measured table's lamp
        {{1, 2, 3}, 12.0f, -1},
    };
    const std::vector<FrameLightKey> keys = frameLightKeys(lights);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (FrameLightKey{1, 2, 3, 10}));
    EXPECT_EQ(keys[1], (FrameLightKey{1, 2, 3, 12})); // another reach: another light
}

TEST(FrameLightKeysTest, KeysOrderByTheirFirstUnequalValueAndANanThereLeavesThemUnordered)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_LT((FrameLightKey{1, 9, 9, 9}), (FrameLightKey{2, 0, 0, 0})); // the first position decides
    EXPECT_LT((FrameLightKey{1, 2, 3, 4}), (FrameLightKey{1, 2, 3, 5}));
    const FrameLightKey a{nan, 1, 2, 3};
    const FrameLightKey b{0, 1, 2, 3};
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_EQ(a <=> b, std::partial_ordering::unordered);
    // A NaN after an unequal position is never read.
    EXPECT_LT((FrameLightKey{0, 1, nan, 0}), (FrameLightKey{0, 2, 0, 0}));
}

TEST(FrameLightKeysTest, TheMapBetweenTheTwoFramesNumbers)
{
    const std::vector<FrameLightKey> last = {{0, 0, 0, 5}, {1, 0, 0, 5}, {2, 0, 0, 5}, {1, 0, 0, 5}};
    const std::vector<FrameLightKey> now = {{2, 0, 0, 5}, {9, 9, 9, 5}, {1, 0, 0, 5}};
    const std::vector<float> map = lampMap(now, last, 4);
    ASSERT_EQ(map.size(), 16u); // the last frame's four lights
    // This frame's 0 was the last's 2, its 1 is new, its 2 was the last's 1 (the earlier
    // of the two at the same place).
    EXPECT_EQ(map[0], 2.0f);
    EXPECT_EQ(map[4], kLampMapUnset);
    EXPECT_EQ(map[8], 1.0f);
    EXPECT_EQ(map[1 * 4 + 1], 2.0f);
    EXPECT_EQ(map[2 * 4 + 1], 0.0f);
    EXPECT_EQ(map[0 * 4 + 1], kLampMapUnset); // the last frame's light 0 is gone
    EXPECT_EQ(map[3 * 4 + 1], kLampMapUnset);
    EXPECT_EQ(map[2], kLampMapUnset);
    EXPECT_EQ(map[3], kLampMapUnset);
    // No lights in either frame: one unset entry.
    EXPECT_EQ(lampMap({}, {}, 0), std::vector<float>(4, kLampMapUnset));
    // Only the last frame's counted lights are numbered.
    EXPECT_EQ(lampMap(now, last, 2)[0], kLampMapUnset);
}

} // namespace
} // namespace qv
