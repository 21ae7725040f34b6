#include "atmo_stage_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace qv {
namespace {

TEST(AtmoConstantsTest, WithoutMediumOrOptionsEveryDefaultHolds)
{
    AtmoStage stage;
    prepareStage(stage);
    stage.buildConstants();
    const AtmoConstants& k = stage.constants;
    EXPECT_EQ(k.atmoOzone[3], 1.0f);  // correction strength
    EXPECT_EQ(k.atmoGround[3], 1.0f); // haze reach
    EXPECT_EQ(k.atmoMist, (Float4{0.0f, 150.0f, 0.0f, 0.9f}));
    EXPECT_EQ(k.atmoTransport, (Float4{1.0f, 0.25f, 1.0f, 0.0f}));
    EXPECT_EQ(k.atmoOptics[0], 0.01f);
    EXPECT_EQ(k.atmoOptics[1], 0.0001f);
    EXPECT_EQ(k.atmoGrade, (Float4{1.0f, 1.0f, 1.0f, 24.0f}));
    EXPECT_EQ(k.atmoLook0, (Float4{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(k.atmoLookInv2, (Float4{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(k.atmoMisc, (Float4{0.0f, 2.2f, 32.0f, 13.0f}));
    EXPECT_EQ(k.atmoSolar[3], 0.0f);
    EXPECT_EQ(k.atmoCam[0], 10.0f); // 0.25 m a unit, 40 units up
    // The sun's y points down for a sun above the horizon.
    EXPECT_LT(k.atmoSun[1], 0.0f);
    EXPECT_NEAR(k.atmoSun[1], -std::sin(25.0f * 3.14159265f / 180.0f), 1e-6);
}

TEST(AtmoConstantsTest, NodesFillTheirSlotsAndTheRestIsMarked)
{
    AtmoStage stage;
    prepareStage(stage);
    SkyRecord::Layer ring;
    ring.height = 40.0f;
    ring.radius = 500.0f;
    stage.record.layers = {ring}; // the zenith and four nodes, none after a ring
    stage.buildConstants();
    const AtmoConstants& k = stage.constants;
    EXPECT_EQ(k.atmoMisc[3], 5.0f);
    EXPECT_EQ(k.atmoNodes[0], 90.0f);
    EXPECT_EQ(k.atmoNodes[4], 0.0f);
    for (int i = 5; i < 32; ++i)
        EXPECT_EQ(k.atmoNodes[size_t(i)], -1000.0f) << i;
    // A usable ring without a medium draws the ground line at the last node.
    EXPECT_EQ(k.atmoExtra[0], 0.0f);
}

TEST(AtmoConstantsTest, SunDiscFallsBackAndIsHeld)
{
    AtmoStage stage;
    prepareStage(stage);
    stage.medium.present = true;
    stage.medium.sunHalfAngleTan = 0.0f;
    stage.medium.sunRadiance = 1.0f;
    stage.buildConstants();
    const float w = 0.00465f;
    const float rise = std::sqrt(1.0f + w * w);
    const float omega = 2.0f * 3.14159265f * w * w / ((rise + 1.0f) * rise);
    EXPECT_FLOAT_EQ(stage.constants.atmoSolar[1], w);
    EXPECT_NEAR(stage.constants.atmoSolar[0], 1.0f / omega, 1.0f);
    EXPECT_EQ(stage.constants.atmoSolar[3], 1.0f);
    stage.medium.sunRadiance = 100.0f;
    stage.buildConstants();
    EXPECT_EQ(stage.constants.atmoSolar[0], 60000.0f);
}

TEST(AtmoConstantsTest, CameraPlacementMeasuresTheHorizonsDip)
{
    AtmoConstants block;
    block.atmoCam[2] = 6360000.0f;
    block.atmoSurface[0] = 100.0f;
    const struct {
        float altitude;
        float height; // above the surface, at least 1
    } cases[] = {{1100.0f, 1000.0f}, {101.0f, 1.0f}, {50.0f, 1.0f}, {0.0f, 1.0f}};
    for (const auto& c : cases) {
        block.placeCamera(c.altitude);
        EXPECT_EQ(block.atmoCam[0], std::max(c.altitude, 1.0f));
        const double r = 6360100.0;
        const double dip = -std::atan2(std::sqrt((2 * r + c.height) * c.height), r) * 180.0 / 3.14159265358979;
        EXPECT_NEAR(block.atmoSurface[1], dip, 1e-4) << c.altitude;
        const double dip2 = -std::atan2(std::sqrt((2 * r + 2) * 2), r) * 180.0 / 3.14159265358979;
        EXPECT_NEAR(block.atmoSurface[2], dip2, 1e-4);
    }
}

TEST(AtmoConstantsTest, EnvConstantsPlaceTheCameraAtTheFitsAltitude)
{
    AtmoStage stage;
    prepareStage(stage);
    stage.altitudeUnits = 400.0f;
    stage.buildConstants();
    AtmoConstants copy;
    stage.envConstants(copy);
    EXPECT_EQ(stage.constants.atmoCam[0], 100.0f);
    EXPECT_EQ(copy.atmoCam[0], 10.0f);
    EXPECT_GT(copy.atmoSurface[1], stage.constants.atmoSurface[1]); // lower eye, smaller dip
    stage.fit.metresPerUnit = 0.0f;                                 // unstated: 0.2028
    stage.envConstants(copy);
    EXPECT_FLOAT_EQ(copy.atmoCam[0], 0.2028f * 40.0f);
}

// The whole block for a stage with its own medium and the renderer's options, as bytes.
TEST(AtmoConstantsTest, BlockBytesGolden)
{
    AtmoStage stage;
    prepareStage(stage);
    RendererOptions options;
    options.skyMode = SkyMode::physical;
    options.skyExposure = 1.5f;
    options.skyMist = 0.5f;
    options.skyShow = 2;
    options.sunSize = 2.0f;
    stage.options = &options;
    stage.medium.present = true;
    stage.medium.exposure = 2.0f;
    stage.medium.mistExtinction = 0.001f;
    stage.medium.grade[0] = 1.1f;
    stage.medium.whiteBalance = 20.0f;
    stage.medium.displayCurve = 2.0f;
    stage.medium.sunDisc = 1.0f;
    stage.medium.paletteFidelity = 0.0f;
    stage.mistFloor = 12.0f;
    stage.surfaceHeight = 3.0f;
    stage.buildConstants();
    const std::string golden = R"(atmoR0 0.984808 0 -0.173648 0
atmoR1 0 1 0 0
atmoR2 0.173648 0 0.984808 0
atmoSun 0.453154 -0.422618 0.784886 72
atmoCam 10 0.25 6.36e+06 100000
atmoRay 7.5426e-06 1.76254e-05 4.303e-05 8000
atmoMie 3.996e-06 1200 0.76 1.11
atmoOzone 6.5e-07 1.881e-06 8.5e-08 1
atmoAmb 0.02 0.02 0.02 30
atmoGround 0.27451 0.313726 0.196078 1
atmoMisc 2 2.2 32 13
atmoExtra -1000 25000 15000 0
atmoVeil 4.16723e-05 31.6083 11.3099 0
atmoMist 0.0005 150 12 0.9
atmoTransport 1 0.25 1 0
atmoSolar 3680.55 0.0093 1 1
atmoOptics 0.01 0.0001 0 0
atmoGrade 1.1 1 1 24
atmoMist2 0.75 0 1 1
atmoSurface 3 -0.0850076 -0.0454385 0
atmoCamera 2 0 0 0
atmoLook0 1.03133 0.0462572 0.00359413 1
atmoLook1 -0.0023951 0.995315 -9.18521e-05 0
atmoLook2 -0.0034958 -0.0173989 0.876343 0
atmoLookInv0 0.969507 -0.0451308 -0.00398085 0
atmoLookInv1 0.00233364 1.0046 9.57654e-05 0
atmoLookInv2 0.00391409 0.0197675 1.1411 0
atmoNodes 90 70.051 50.102 30.153
atmoNodes 10.204 7.65298 5.10199 2.55099
atmoNodes 0 -1 -2 -3
atmoNodes -4 -1000 -1000 -1000
atmoNodes -1000 -1000 -1000 -1000
atmoNodes -1000 -1000 -1000 -1000
atmoNodes -1000 -1000 -1000 -1000
atmoNodes -1000 -1000 -1000 -1000
)";
    EXPECT_EQ(blockText(stage.constants), golden);
}

} // namespace
} // namespace qv
