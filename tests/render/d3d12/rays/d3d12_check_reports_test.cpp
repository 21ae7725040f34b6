#include "render/d3d12/rays/d3d12_check_reports.h"

#include "render/d3d12/carry/d3d12_eight_bit_probe.h"
#include "render/d3d12/rays/d3d12_rt_depth_check.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CheckReportsTest, TheRoundingInWords)
{
    RoundingRecord result;
    EXPECT_EQ(describeRounding(result), "not measured");
    result.measured = true;
    result.found = true;
    result.family = 5;
    EXPECT_EQ(describeRounding(result), "rounds to the nearest level after truncation to 14 bits, ties up, measured");
    result.family = 21;
    EXPECT_EQ(describeRounding(result), "rounds to the nearest level after truncation to 14 bits, ties down, measured");
    result.family = 32;
    EXPECT_EQ(describeRounding(result),
              "rounds to the nearest level as the value is (to two floats of each edge), measured");
    EXPECT_EQ(roundingRuleText(0), "the nearest level after truncation to 9 bits, ties up");
    EXPECT_EQ(roundingRuleText(31), "the nearest level after truncation to 24 bits, ties down");
    result.found = false;
    result.text = "too few levels read back";
    EXPECT_EQ(describeRounding(result), "none of the rules the decode can follow (too few levels read back)");
}

TEST(CheckReportsTest, TheDepthCheckThroughItsStates)
{
    RayDepthCheck state;
    std::string last;
    EXPECT_EQ(rayDepthReport(state, 0, last),
              "  ray-traced depth of the models (phase 6): never asked (renderer info rtdepth asks)\n");

    state.asked = true;
    state.target = RtCheckTarget::World;
    EXPECT_EQ(rayDepthReport(state, 0, last), "  ray-traced depth of the world (phase 6): asked: the next frame the "
                                              "models draw checks it - ask again after it\n");

    // Traced in the frame of fence 5: not read before the GPU passes it.
    state.asked = false;
    state.pending = true;
    state.fence = 5;
    state.rect = {0, 0, 64, 32};
    EXPECT_EQ(rayDepthReport(state, 4, last),
              "  ray-traced depth of the world (phase 6): traced, its frame not done yet - ask again\n");
    // Its readback was never made, so it cannot be mapped: its counts read as zeros.
    const std::string read = rayDepthReport(state, 5, last);
    EXPECT_FALSE(state.pending);
    EXPECT_EQ(read.rfind("  ray-traced depth of the world (phase 6): 0 pixels of 64x32: 0 agree within 1e-02", 0), 0u)
        << read;
    EXPECT_EQ(rayDepthReport(state, 5, last), read) << "the result is reprinted until the next ask";

    state.asked = true;
    state.target = RtCheckTarget::Forest;
    EXPECT_EQ(rayDepthReport(state, 5, last), "  ray-traced depth of the near forest (phase 6): asked: the next frame "
                                              "the models draw checks it - ask again after it; the last: " +
                                                  last + "\n");
    state.asked = false;
    state.reason = "no top level";
    EXPECT_EQ(rayDepthReport(state, 5, last), "  ray-traced depth of the near forest (phase 6): no top level\n");
    // Asked again, as the command asks before it reports: the line says why the last could not run.
    state.asked = true;
    EXPECT_EQ(rayDepthReport(state, 5, last), "  ray-traced depth of the near forest (phase 6): asked: the next frame "
                                              "the models draw checks it - ask again after it; the last could not "
                                              "run: no top level\n");
}

TEST(CheckReportsTest, TheCacheCountsOfOneFrame)
{
    // 200 paths: 50 to the sky, 30 answered by the cache out of 40 asked, 400 bounces.
    const std::array<uint32_t, 10> words = {200, 50, 30, 20, 10, 5, 10, 7, 3, 400};
    EXPECT_EQ(radianceCountsText(words, 209715, 8.0f),
              "    counted over one frame: 209715 of its entries in use (10.0%; SHaRC's guide: 10 to 20% for a still "
              "view); 200 paths past the first surface - 25.0% ended in the sky, 15.0% in the cache, 10.0% at their "
              "most bounces, 5.0% by roulette, 2.5% with no way drawn; 2.00 bounces a path; the cache asked 40 times "
              "and answered 30 (75.0%), not asked at 7 hits whose ray was too short (8.00 cells; a moving body's "
              "first, longer) and at 3 reached by narrow lobes alone\n");
    // No path past the first surface: the shares are taken over one, and the cells at their least.
    const std::string none = radianceCountsText({0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0.5f);
    EXPECT_NE(none.find("0 paths past the first surface - 200.0% ended in the sky"), std::string::npos) << none;
    EXPECT_NE(none.find("answered 0 (0.0%)"), std::string::npos) << none;
    EXPECT_NE(none.find("(1.73 cells;"), std::string::npos) << none;
}

} // namespace
} // namespace qv
