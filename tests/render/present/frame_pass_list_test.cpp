// The frame's pass list: each pass counts the draws recorded while it was open, less those
// of the passes opened inside it; a pass carved out by its own tally takes its draws from the
// one it ran in; the line names every pass in the order it ran and the draws refused.
#include "render/present/frame_pass_list.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

using Tally = FramePassList::Tally;

TEST(FramePassListTest, EachPassCountsItsOwnDrawsInTheOrderTheyRan)
{
    FramePassList passes;
    passes.begin();
    passes.open("sky tables", {0, 0});
    passes.close({2, 0});
    passes.open("output", {2, 0});
    passes.open("bloom", {3, 0}); // inside the output: its draws are not the output's
    passes.close({14, 0});
    passes.open("HUD", {14, 0});
    passes.close({20, 1});
    passes.close({21, 1});
    ASSERT_EQ(passes.passes().size(), 4u);
    EXPECT_EQ(passes.line(),
              "passes: sky tables 2 draws, output 2 draws, bloom 11 draws, HUD 6 draws; 1 refused (HUD 1)");
    EXPECT_FALSE(passes.anyOpen());
    // A new frame starts its own list.
    passes.begin();
    EXPECT_EQ(passes.line(), "passes: none this frame");
}

TEST(FramePassListTest, APassRunAgainStraightAfterItselfGoesOnAsOne)
{
    FramePassList passes;
    passes.begin();
    for (uint64_t i = 0; i < 3; ++i) {
        passes.open("title 3D", {i, 0});
        passes.close({i + 1, 0});
    }
    passes.open("sky", {3, 0});
    passes.close({4, 0});
    passes.open("title 3D", {4, 0});
    passes.close({5, 0});
    EXPECT_EQ(passes.line(), "passes: title 3D 3 draws in 3 runs, sky 1 draw, title 3D 1 draw; none refused");
}

TEST(FramePassListTest, ACarvedPassTakesItsDrawsFromThePassItRanIn)
{
    FramePassList passes;
    passes.begin();
    passes.open("ground", {10, 0});
    passes.close({30, 0});
    passes.carve("city", 4, 0);
    passes.carve("water", 50, 0); // never more than the ground holds
    passes.carve("forest", 7, 0, true);
    passes.open("models", {30, 0});
    passes.close({33, 0});
    EXPECT_EQ(passes.line(), "passes: ground 0 draws, city 4 draws, water 16 draws, forest 7 draws, models 3 draws; "
                             "none refused");
    // Nothing to carve from before a pass has closed.
    passes.begin();
    passes.carve("city", 4, 0);
    EXPECT_EQ(passes.line(), "passes: none this frame");
    // A close with none open is nothing.
    passes.close({1, 1});
    EXPECT_TRUE(passes.passes().empty());
}

} // namespace
} // namespace qv::test
