#include "render/d3d12/rays/d3d12_rt_depth_check.h"

#include "base/format_text.h"
#include "render/d3d12/model/d3d12_model_programs.h"
#include "render/shaders/block_reflection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace qv {
namespace {

#define MEMBER(name)                                                                                                   \
    {                                                                                                                  \
#name, uint32_t(offsetof(RtCheckBlock, name))                                                                  \
    }

TEST(RtDepthCheckTest, TheBlockMatchesTheProgramsLayout)
{
    test::ReflectedBlock reflected;
    std::string reason;
    ASSERT_TRUE(test::reflectConstantBlock(kRayProgramGroup, "RtCheck", reflected, reason)) << reason;
    EXPECT_EQ(reflected.size, sizeof(RtCheckBlock));
    const std::map<std::string, uint32_t> offsets = {MEMBER(rcR0),   MEMBER(rcR1),    MEMBER(rcR2),
                                                     MEMBER(rcProj), MEMBER(rcDepth), MEMBER(rcViewport),
                                                     MEMBER(rcRect), MEMBER(rcTol)};
    EXPECT_EQ(reflected.offsets, offsets);
}

#undef MEMBER

TEST(RtDepthCheckTest, TheBlockFromTheFrame)
{
    ModelFrame frame;
    frame.mfR0 = {1, 2, 3, 4};
    frame.mfDepth = {5, 6, 7, 8};
    const RtCheckBlock world = rtCheckBlock(frame, {0, 0, 64, 32}, RtCheckTarget::World, 0.5f);
    EXPECT_EQ(world.rcR0, (Float4{1, 2, 3, 0}));
    // The world's and the forest's rays aim where the ground's passes, drawn the console's way,
    // put each pixel; the models' where the models' own view does.
    EXPECT_EQ(world.rcDepth, (Float4{5, 6, 0.5f, 0}));
    EXPECT_EQ(world.rcRect, (Float4{0, 0, 64, 32}));
    EXPECT_EQ(world.rcTol, (Float4{0.01f, 2, 0, 0}));
    const RtCheckBlock models = rtCheckBlock(frame, {}, RtCheckTarget::Models, 0.5f);
    EXPECT_EQ(models.rcTol, (Float4{0.0001f, 9, 0, 0}));
    EXPECT_EQ(models.rcDepth[2], 0.0f);
    const RtCheckBlock forest = rtCheckBlock(frame, {}, RtCheckTarget::Forest, 0.5f);
    EXPECT_EQ(forest.rcTol[1], 255.0f);
    EXPECT_EQ(forest.rcDepth[2], 0.5f);
}

uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

TEST(RtDepthCheckTest, TheCountersInWords)
{
    std::array<uint32_t, 16> counts{};
    counts[0] = 2000;
    counts[1] = 10;
    counts[2] = 38;
    counts[3] = 0;
    counts[4] = 0;
    counts[5] = 7;
    counts[11] = bitsOf(0.00005f);
    counts[12] = 1500;
    counts[13] = 1900;
    counts[14] = 1990;
    RtCheckStructures s{3, 12, 1, 2, 9, 1};
    const std::string text = rtDepthCheckText(counts, {0, 0, 64, 32}, RtCheckTarget::Models, s);
    EXPECT_EQ(text,
              "2048 pixels of 64x32: 2000 agree within 1e-04 of the depth (1500 under 1e-7, 1900 under 1e-6, 1990 "
              "under 1e-5; the largest 5.000e-05), 10 with the plane nearer, 38 with the plane FARTHER (7 of them "
              "at a silhouette, the plane showing nothing), 0 missed, 0 on morphed parts (traced at rest, not "
              "compared); 3 structures (12 draws in, 1 morphed, 2 left out: transparent or cut out), 9 instances "
              "in the top level, 1 samples a pixel");
    counts[6] = 1;
    counts[7] = 17;
    counts[8] = 4;
    counts[9] = bitsOf(0.25f);
    counts[10] = bitsOf(0.125f);
    // The text names the tolerance the check's block gives its program, for every target (the
    // near forest's text once named the world's while its program compared at the models').
    const struct {
        RtCheckTarget target;
        const char* within;
    } tolerances[] = {{RtCheckTarget::Models, "within 1e-04 of the depth (1500 under 1e-7"},
                      {RtCheckTarget::World, "within 1e-02 of the depth (1500 under 1e-7"},
                      {RtCheckTarget::Forest, "within 1e-04 of the depth (1500 under 1e-7"}};
    for (const auto& t : tolerances) {
        EXPECT_NE(rtDepthCheckText(counts, {0, 0, 64, 32}, t.target, s).find(t.within), std::string::npos)
            << int(t.target);
        const float block = rtCheckBlock(ModelFrame{}, {0, 0, 64, 32}, t.target, 0.0f).rcTol[0];
        EXPECT_EQ(formatCut(20, "%.0e", double(block)), std::string(t.within).substr(7, 5)) << int(t.target);
    }
    const std::string farther = rtDepthCheckText(counts, {0, 0, 64, 32}, RtCheckTarget::Models, s);
    EXPECT_EQ(farther.substr(farther.size() - 50), "; the first farther at 17,4: plane 0.25, ray 0.125");
}

} // namespace
} // namespace qv
