#include "render/scene/model_emitters.h"

#include "render/scene/placement_pose.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A model at (10, 0, 0) turned a quarter about y (its x along world -z, its z along world
// x) at two world units a model unit.
ModelPose turnedPose()
{
    ModelPose pose;
    pose.position[0] = 10.0;
    const float columns[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    std::copy_n(columns, 9, pose.rotation);
    pose.scale = 2.0f;
    return pose;
}

ModelEmitter lamp(float strength)
{
    ModelEmitter emitter;
    emitter.index = 2;
    emitter.place[2] = -1.0f;
    emitter.strength = strength;
    emitter.glowSize = 0.5f;
    emitter.glowRadius = 0.25f;
    emitter.glow[0] = 1.0f;
    emitter.intensity = 3.0f;
    emitter.light[1] = 1.0f;
    emitter.reach = 4.0f;
    emitter.flashTime = 2.0f;
    return emitter;
}

TEST(ModelEmittersTest, SmokeGlowFlashAndLampInTheWorld)
{
    EmitterOutput out;
    ModelEmitter smoke = lamp(0.5f);
    smoke.smoke = true;
    EXPECT_TRUE(runEmitters(turnedPose(), "pkg", {smoke}, 0x500, 0.5, out));
    ASSERT_EQ(out.trails.size(), 1u);
    const TrailAsk& trail = out.trails[0];
    EXPECT_EQ(trail.key, 0x502u);
    EXPECT_EQ(trail.emitter, 2u);
    EXPECT_EQ(trail.package, "pkg");
    // A unit behind on the model's z, two world units along world -x.
    EXPECT_DOUBLE_EQ(trail.position[0], 8.0);
    EXPECT_FLOAT_EQ(trail.direction[0], -1.0f) << "the model's -z is world -x";
    EXPECT_FLOAT_EQ(trail.unitsPerMetre, 2.0f);
    ASSERT_EQ(out.glows.size(), 1u);
    EXPECT_FLOAT_EQ(out.glows[0].colour[0], 0.5f);
    EXPECT_FLOAT_EQ(out.glows[0].size, 0.5f);
    // The flame stands where the smoke leaves, along the emitter's world direction, its
    // radius in world units.
    EXPECT_DOUBLE_EQ(out.glows[0].position[0], 8.0);
    EXPECT_FLOAT_EQ(out.glows[0].direction[0], -1.0f);
    EXPECT_FLOAT_EQ(out.glows[0].radius, 0.5f);
    // A quarter of its flash time gone at half strength.
    ASSERT_EQ(out.flashes.size(), 1u);
    EXPECT_FLOAT_EQ(out.flashes[0].colour[1], 0.75f * 0.5f);
    EXPECT_FLOAT_EQ(out.flashes[0].size, 1.0f);
    ASSERT_EQ(out.lamps.size(), 1u);
    EXPECT_FLOAT_EQ(out.lamps[0].intensity, 6.0f);
    EXPECT_FLOAT_EQ(out.lamps[0].reach, 8.0f);
    EXPECT_FLOAT_EQ(out.lamps[0].strength, 0.5f);

    // Past its flash time a light gives a lamp and no flash; at no strength it gives
    // neither, nor light, nor glow, and its smoke still feeds its trail.
    out.clear();
    EXPECT_TRUE(runEmitters(turnedPose(), "pkg", {lamp(1.0f)}, 0, 2.0, out));
    EXPECT_TRUE(out.flashes.empty());
    EXPECT_EQ(out.lamps.size(), 1u);
    out.clear();
    ModelEmitter off = lamp(0.0f);
    off.smoke = true;
    EXPECT_FALSE(runEmitters(turnedPose(), "pkg", {off}, 0, 0.0, out));
    EXPECT_EQ(out.trails.size(), 1u);
    EXPECT_TRUE(out.glows.empty() && out.flashes.empty() && out.lamps.empty());
}

TEST(ModelEmittersTest, AFrameHoldsThirtyTwoFlashes)
{
    EmitterOutput out;
    const std::vector<ModelEmitter> twenty(20, lamp(1.0f));
    runEmitters(turnedPose(), "pkg", twenty, 0, 0.0, out);
    runEmitters(turnedPose(), "pkg", twenty, 0, 0.0, out);
    EXPECT_EQ(out.flashes.size(), flashLimit);
    EXPECT_EQ(out.lamps.size(), 40u) << "lamps are not capped";
}

} // namespace
} // namespace qv
