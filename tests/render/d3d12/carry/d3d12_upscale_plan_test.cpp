#include "render/d3d12/carry/d3d12_upscale_plan.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

UpscaleAsk carriedAsk(int32_t mode, float scale)
{
    UpscaleAsk ask;
    ask.mode = mode;
    ask.renderScale = scale;
    ask.modernWorld = true;
    ask.ownPicture = true;
    ask.worldSetMade = true;
    ask.jitter = true;
    return ask;
}

TEST(UpscalePlanTest, TheScaleIsClampedAndThePhasesFollowIt)
{
    struct Case {
        int32_t mode;
        float asked;
        float scale;
        uint32_t minimumPhases;
        uint32_t phases;
    };
    const Case cases[] = {
        {1, 0.25f, 1.0f / 3.0f, 0, 72}, {1, 1.5f, 1.0f, 0, 16},  {0, 0.5f, 1.0f, 0, 16},
        {1, 0.5f, 0.5f, 0, 32},         {2, 0.5f, 0.5f, 32, 32}, {2, 1.0f, 1.0f, 32, 32},
    };
    for (const Case& c : cases) {
        UpscalePlan plan;
        plan.plan(carriedAsk(c.mode, c.asked));
        EXPECT_FLOAT_EQ(plan.renderScale, c.scale) << c.mode << " " << c.asked;
        UpscaleAsk ask = carriedAsk(c.mode, c.asked);
        ask.minimumPhases = c.minimumPhases;
        plan.plan(ask);
        EXPECT_EQ(plan.phases, c.phases) << c.mode << " " << c.asked;
    }
}

TEST(UpscalePlanTest, TheJitterIsTheHaltonSequenceAndRunsOn)
{
    UpscalePlan plan;
    ASSERT_TRUE(plan.plan(carriedAsk(1, 1.0f)));
    EXPECT_TRUE(plan.jitterOn);
    EXPECT_FLOAT_EQ(plan.jitterX, 0.0f);
    EXPECT_FLOAT_EQ(plan.jitterY, float(1.0 / 3.0 - 0.5));
    ASSERT_TRUE(plan.plan(carriedAsk(1, 1.0f)));
    EXPECT_FLOAT_EQ(plan.jitterX, -0.25f);
    EXPECT_FLOAT_EQ(plan.jitterY, float(2.0 / 3.0 - 0.5));
    for (int i = 0; i < 14; ++i)
        plan.plan(carriedAsk(1, 1.0f));
    ASSERT_TRUE(plan.plan(carriedAsk(1, 1.0f)));
    EXPECT_FLOAT_EQ(plan.jitterX, 0.0f) << "sixteen phases, then the sequence starts again";
    EXPECT_EQ(plan.frameCounter, 17u);
    EXPECT_DOUBLE_EQ(radicalInverse(6, 2), 0.375);
    EXPECT_DOUBLE_EQ(radicalInverse(5, 3), 7.0 / 9.0);
}

TEST(UpscalePlanTest, EveryReasonNotToCarryTheWorld)
{
    UpscalePlan plan;
    EXPECT_EQ(plan.reason, "renderer.upscaler is off") << "before the first frame";
    UpscaleAsk off = carriedAsk(0, 0.5f);
    EXPECT_FALSE(plan.plan(off));
    EXPECT_EQ(plan.reason, "renderer.upscaler is off");

    UpscaleAsk neither = carriedAsk(1, 0.5f);
    neither.modernWorld = false;
    EXPECT_FALSE(plan.plan(neither));
    EXPECT_EQ(plan.reason.rfind("the frame draws neither the linear world nor the modern world", 0), 0u);

    UpscaleAsk refused = carriedAsk(1, 0.5f);
    refused.worldSetMade = false;
    refused.worldSetRefusal = "the world's set at 640x480 was refused: out of memory";
    EXPECT_FALSE(plan.plan(refused));
    EXPECT_EQ(plan.reason, "no targets for the world: the world's set at 640x480 was refused: out of memory");
    refused.worldSetRefusal.clear();
    plan.plan(refused);
    EXPECT_EQ(plan.reason, "no targets for the world");

    UpscaleAsk noPicture = carriedAsk(2, 0.5f);
    noPicture.evaluating = true;
    noPicture.ownPicture = false;
    noPicture.msaa = 4;
    EXPECT_FALSE(plan.plan(noPicture));
    EXPECT_EQ(plan.reason, "the frame's world has no picture of its own to carry it into");
    EXPECT_FALSE(plan.jitterOn);
    EXPECT_EQ(plan.jitterX, 0.0f);
    EXPECT_EQ(plan.mipBias, 0.0f);
    EXPECT_EQ(plan.samples, 1u) << "DLSS evaluates at one sample";
    EXPECT_EQ(plan.carried[0], 0u) << "the counts of a frame taken back";
    EXPECT_EQ(plan.noTargets, 4u);
}

TEST(UpscalePlanTest, LinearLightAndTheMipBias)
{
    UpscalePlan plan;
    UpscaleAsk light = carriedAsk(0, 1.0f);
    light.linearLightAsked = true;
    EXPECT_FALSE(plan.plan(light));
    EXPECT_EQ(plan.linearLightText, "the modern world's linear light (debug.light) asked, not drawn in light: the "
                                    "device's eight-bit rounding is not known");
    light.probeReady = true;
    ASSERT_TRUE(plan.plan(light)) << "linear light alone asks for the carry";
    EXPECT_TRUE(plan.linearWorld);
    EXPECT_EQ(plan.effectiveMode, 1);
    EXPECT_EQ(plan.linearLightText, "");
    EXPECT_EQ(plan.carriedLinearWorld, 1u);

    UpscaleAsk dlss = carriedAsk(2, 0.5f);
    dlss.evaluating = true;
    dlss.mipBias = 0.25f;
    ASSERT_TRUE(plan.plan(dlss));
    EXPECT_FLOAT_EQ(plan.mipBias, -1.75f);
    EXPECT_FLOAT_EQ(plan.mipBiasHigher, -0.75f);
    dlss.pictureFlag = true;
    dlss.evaluating = false;
    dlss.msaa = 4;
    ASSERT_TRUE(plan.plan(dlss));
    EXPECT_EQ(plan.mipBias, 0.0f) << "a bias only while DLSS evaluates";
    EXPECT_EQ(plan.samples, 4u);
    EXPECT_EQ(plan.carried[0], 2u) << "the linear-light frame and the first DLSS frame";
    EXPECT_EQ(plan.carried[1], 1u);
    EXPECT_EQ(plan.carriedWithoutLinearWorld, 2u);
}

} // namespace
} // namespace qv::test
