#include "atmo_stage_fixture.h"
#include "world/atmosphere/sky_record_fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

SkyCameraView levelView(float height)
{
    SkyCameraView view;
    view.valid = true;
    view.position[1] = -height;
    view.text = "the title's camera";
    return view; // identity: looking along +z, the sun's azimuth 0
}

TEST(SkyRecordFitTest, ReasonsWhenNothingCanBeBuilt)
{
    SkyRecordFit fit;
    EXPECT_FALSE(fitSkyRecord(fit, nullptr, levelView(0.0f), nullptr, -1.0f));
    EXPECT_EQ(fit.reason, "no sky record this frame");

    const SkyRecord sky = twoLayerSky();
    EXPECT_FALSE(fitSkyRecord(fit, &sky, SkyCameraView{}, nullptr, -1.0f));
    EXPECT_EQ(fit.reason, "no camera: no camera with a rotation and a position this frame");

    SkyRecord ringOnly;
    SkyRecord::Layer ring;
    ring.radius = 100.0f;
    ringOnly.layers.push_back(ring);
    EXPECT_FALSE(fitSkyRecord(fit, &ringOnly, levelView(0.0f), nullptr, -1.0f));
    EXPECT_EQ(fit.reason, "the record has no boundary drawn ahead");
    EXPECT_FALSE(fit.valid);
    EXPECT_EQ(fit.builds, 0);
}

TEST(SkyRecordFitTest, LayersZenithGroundAndGlow)
{
    SkyRecord sky = twoLayerSky();
    sky.sunAt[0] = 0.0f;
    sky.sunAt[1] = 0.0f; // straight ahead: the glow is at its full strength
    SkyRecordFit fit;
    ASSERT_TRUE(fitSkyRecord(fit, &sky, levelView(40.0f), nullptr, -1.0f));
    EXPECT_TRUE(fit.valid);
    EXPECT_EQ(fit.builds, 1);
    EXPECT_EQ(fit.cameraName, "the title's camera");
    EXPECT_EQ(fit.layersUsed, 2);
    EXPECT_EQ(fit.glow, 48.0f);
    EXPECT_FALSE(fit.glowFromCaller);
    EXPECT_EQ(fit.heading, 0.0f);
    const auto& k = fit.constants;
    EXPECT_EQ(k[3], (Float4{0.0f, 1.0f, 40.0f, 2.0f}));
    EXPECT_EQ(k[4], (Float4{1.0f, 0.0f, -2.0f, 1.0f}));
    // The zenith takes the glow because the first layer glows.
    EXPECT_EQ(k[9], (Float4{60.0f + 48.0f, 110.0f + 48.0f, 200.0f + 48.0f, 0.0f}));
    // The upper layer toward the sun with its glow; the lower at the eye's height without.
    EXPECT_EQ(k[10], (Float4{140.0f + 48.0f, 170.0f + 48.0f, 255.0f, 0.0f}));
    EXPECT_EQ(k[11], (Float4{230.0f, 220.0f, 200.0f, 0.0f}));
    EXPECT_FLOAT_EQ(k[5][0], 2000.0f);
    EXPECT_FLOAT_EQ(k[5][1], 360.0f);
    EXPECT_NEAR(k[5][3], 360.0f / 2000.0f, 1e-6);
    EXPECT_EQ(k[6][2], 0.0f);
    EXPECT_EQ(k[14], (Float4{70.0f, 80.0f, 50.0f, 0.0f}));
    EXPECT_EQ(k[15], (Float4{0.0f, 0.0f, 0.0f, -2.0f}));

    // A glow given as 0 is used as 0.
    ASSERT_TRUE(fitSkyRecord(fit, &sky, levelView(40.0f), nullptr, 0.0f));
    EXPECT_TRUE(fit.glowFromCaller);
    EXPECT_EQ(fit.constants[9][0], 60.0f);
}

TEST(SkyRecordFitTest, AVerticalViewKeepsTheLastForwardAndARingFillsTheLastRow)
{
    SkyRecord sky = twoLayerSky();
    SkyRecord::Layer ring;
    ring.height = 100.0f;
    ring.radius = 200.0f;
    ring.towardSun[0] = 5;
    sky.layers.push_back(ring);
    sky.hasGround = false;
    SkyRecordFit fit;
    SkyCameraView view = levelView(0.0f);
    const float a = 0.3f;
    const float turned[9] = {std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a)};
    std::copy(turned, turned + 9, view.rotation);
    ASSERT_TRUE(fitSkyRecord(fit, &sky, view, nullptr, 0.0f));
    EXPECT_NEAR(fit.forward[0], std::sin(a), 1e-6);
    EXPECT_FLOAT_EQ(fit.constants[4][2], 0.5f);
    EXPECT_EQ(fit.constants[15][0], 5.0f);
    EXPECT_NEAR(fit.constants[15][3], std::sin(std::atan2(40.0f, 3000.0f)), 1e-6);
    EXPECT_EQ(fit.constants[14][0], 5.0f); // no ground: the ring's colour

    const float down[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0}; // looking straight down
    std::copy(down, down + 9, view.rotation);
    ASSERT_TRUE(fitSkyRecord(fit, &sky, view, nullptr, 0.0f));
    EXPECT_NEAR(fit.forward[0], std::sin(a), 1e-6);
    EXPECT_NEAR(fit.pitch, -90.0f, 1e-3);
}

} // namespace
} // namespace qv
