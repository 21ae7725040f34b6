#include "render/d3d12/rays/d3d12_path_passes.h"

#include "render/d3d12/rays/d3d12_path_flags.h"
#include "render/shaders/block_reflection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace qv {
namespace {

constexpr uint8_t kModelGroup = 8;

#define MEMBER(name)                                                                                                   \
    {                                                                                                                  \
#name, uint32_t(offsetof(PathMoverBlock, name))                                                                \
    }

TEST(PathTracerPassesTest, TheMoverBlockMatchesTheProgramsLayout)
{
    test::ReflectedBlock reflected;
    std::string reason;
    ASSERT_TRUE(test::reflectConstantBlock(kModelGroup, "ModelMotion", reflected, reason)) << reason;
    EXPECT_EQ(reflected.size, sizeof(PathMoverBlock));
    const std::map<std::string, uint32_t> offsets = {MEMBER(mmM0), MEMBER(mmM1),   MEMBER(mmM2),
                                                     MEMBER(mmT),  MEMBER(mmPrev), MEMBER(mmCur)};
    EXPECT_EQ(reflected.offsets, offsets);
}

#undef MEMBER

TEST(PathTracerPassesTest, ProgramsAndTheirGroups)
{
    struct Case {
        bool plain;
        uint32_t flags;
        const char* first;
        const char* bounces;
        uint32_t x, y;
    };
    const Case cases[] = {
        {true, kPtRis, "csPathFirst", "csPath", 80, 45},
        {true, kPtRis | kPtEmit, "csPathFirstEmit", "csPathEmit", 80, 45},
        {false, kPtRis | kPtEmit, "csPathFirstFull", "csPathFull", 80, 45},
        {true, kPtSub, "csPathFirstSub", "csPathSub", 40, 45},
    };
    for (const Case& c : cases) {
        const PathPrograms programs = pathPrograms(c.plain, c.flags, 640, 357);
        EXPECT_STREQ(programs.first, c.first);
        EXPECT_STREQ(programs.bounces, c.bounces);
        EXPECT_EQ(programs.groups, (std::array<uint32_t, 2>{c.x, c.y})) << c.first;
    }
}

TEST(PathTracerPassesTest, DenoiserInputsAndTheirReasons)
{
    struct Case {
        PathDenoiserAsk ask;
        bool inputs;
        const char* reason;
    };
    const Case cases[] = {
        {{true, false, true, true, 0}, false, "Ray Reconstruction denoises it"},
        {{true, true, true, true, 0}, false, "not denoised: the still view's mean (debug.pt_accumulate)"},
        {{false, true, true, true, 0}, false, "not denoised: the still view's mean (debug.pt_accumulate)"},
        {{false, false, false, true, 0}, false, "the device would not give its denoiser its targets"},
        {{false, false, true, false, 0}, false, "no room for its denoiser's inputs in the frame's heap"},
        {{false, false, true, true, 37}, true, "not drawn"},
    };
    for (const Case& c : cases) {
        PathTracerPasses passes;
        ModelFrame block;
        uint32_t flags = kPtNrdOut | kPtRis | (c.inputs ? 0u : kPtNrdIn);
        EXPECT_EQ(passes.takeDenoiserInputs(c.ask, flags, block), c.inputs);
        EXPECT_EQ(passes.record().denoiserReason, c.reason);
        EXPECT_EQ(flags, kPtRis | (c.inputs ? kPtNrdIn : 0u));
        EXPECT_EQ(block.mfDbg[3], float(flags));
        EXPECT_EQ(block.mfSharc3[3], c.inputs ? 37.0f : 0.0f);
    }
}

TEST(PathTracerPassesTest, MoreThanFiveMoversMakeEveryPixelNearOne)
{
    const Float4 gathered[] = {{1, 2, 3, 0.5f}, {4, 5, 6, 0.25f}};
    const std::array<Float4, 5> two = moverSpheres(gathered, 2);
    EXPECT_EQ(two[1], gathered[1]);
    EXPECT_EQ(two[2], (Float4{}));
    const std::array<Float4, 5> many = moverSpheres(gathered, 6);
    EXPECT_EQ(many[0], (Float4{0, 0, 0, 1.0e30f}));
    EXPECT_EQ(many[1], (Float4{}));

    EXPECT_EQ(moverPassCount(0), 1u);
    EXPECT_EQ(moverPassCount(9), 5u);
    EXPECT_EQ(moverHoldFrames(400), 255u);
    const PathMoverBlock third = moverPassBlock(2, two);
    EXPECT_EQ(third.mmM0, (Float4{4, 0, 0, 0}));
    EXPECT_EQ(third.mmM2, gathered[1]);
    EXPECT_EQ(moverPassBlock(0, two).mmM0, (Float4{1, 1, 0, 0}));
    EXPECT_EQ(moverHoldBlock(true, 24, two).mmM0, (Float4{0, 0, 1, 24}));
}

TEST(PathTracerPassesTest, HoldsHistoryAndTheDenoisersNotes)
{
    PathTracerPasses passes;
    ModelFrame block;
    block.mfPrevOn[0] = 1.0f;
    passes.passesDone(false);
    EXPECT_EQ(passes.framesSinceHistory(), 1u);
    EXPECT_FALSE(passes.holdValid(block)); // never held
    passes.moversDone(true, true);
    EXPECT_EQ(passes.holdIndex(), 1u);
    passes.passesDone(true);
    EXPECT_EQ(passes.framesSinceHistory(), 2u);
    EXPECT_TRUE(passes.holdValid(block));
    passes.moversDone(true, false); // the hold failed: the index stays
    EXPECT_EQ(passes.holdIndex(), 1u);
    passes.passesDone(true);
    EXPECT_FALSE(passes.holdValid(block)); // the last hold is two path frames old
    EXPECT_EQ(passes.record().moverFrames, 1u);

    EXPECT_EQ(passes.denoiserDone(false, "NRD would not be made (1)"),
              "the path's denoiser: NRD would not be made (1)");
    EXPECT_EQ(passes.denoiserDone(false, "NRD would not be made (1)"), ""); // the same text once
    EXPECT_EQ(passes.denoiserDone(true, ""), "");
    EXPECT_TRUE(passes.nrdHasRun());
    EXPECT_EQ(passes.record().denoisedFrames, 1u);
    EXPECT_TRUE(passes.record().denoiserReason.empty());
    passes.compositeDone(true, true);
    EXPECT_EQ(passes.record().rayReconstructionFrames, 1u);
}

} // namespace
} // namespace qv
