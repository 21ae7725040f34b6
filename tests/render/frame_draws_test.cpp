#include "render/frame_draws.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FrameDrawsTest, ClearForgetsTheDrawsAndTheOrigin)
{
    FrameDraws held;
    EXPECT_EQ(held.originX, INT32_MIN);
    held.draws.resize(3);
    held.marks.assign(3, 2);
    held.kept.assign(3, 1);
    held.uploads.resize(1);
    held.uploads[0].pixels.assign(64, 0x7FFF);
    held.valid = true;
    held.frameSerial = 9;
    held.keptCount = 3;
    held.originX = 0;
    held.originY = 8;
    held.reason = "the title marked nothing";
    held.clear();
    EXPECT_TRUE(held.draws.empty());
    EXPECT_TRUE(held.marks.empty());
    EXPECT_TRUE(held.kept.empty());
    EXPECT_TRUE(held.uploads.empty());
    EXPECT_FALSE(held.valid);
    EXPECT_EQ(held.frameSerial, 0u);
    EXPECT_EQ(held.keptCount, 0u);
    EXPECT_EQ(held.originX, INT32_MIN);
    EXPECT_EQ(held.originY, INT32_MIN);
    EXPECT_TRUE(held.reason.empty());
}

} // namespace
} // namespace qv
