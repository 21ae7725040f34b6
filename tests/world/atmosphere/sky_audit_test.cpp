#include "atmo_stage_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

constexpr float kDegrees = 57.2957795f;

// A drawn vertex looking at an elevation and a world azimuth through the stage's camera
// (focal 300 pixels, centre 160, 120), coloured as given.
AtmoStage::DrawnSkyVertex vertexAt(const AtmoStage& stage, float elevation, float azimuth, const Rgb& colour)
{
    const float e = elevation / kDegrees;
    const float a = azimuth / kDegrees;
    const float world[3] = {std::cos(e) * std::sin(a), -std::sin(e), std::cos(e) * std::cos(a)};
    const float* r = stage.camera.rotation;
    const float view[3] = {r[0] * world[0] + r[1] * world[1] + r[2] * world[2],
                           r[3] * world[0] + r[4] * world[1] + r[5] * world[2],
                           r[6] * world[0] + r[7] * world[1] + r[8] * world[2]};
    AtmoStage::DrawnSkyVertex v;
    v.focal = 300.0f;
    v.centreX = 160.0f;
    v.centreY = 120.0f;
    v.x = 160.0f + view[0] / view[2] * 300.0f;
    v.y = 120.0f + view[1] / view[2] * 300.0f;
    for (int c = 0; c < 3; ++c)
        v.colour[c] = uint8_t(std::lround(std::clamp(colour[size_t(c)], 0.0f, 255.0f)));
    return v;
}

TEST(SkyAuditTest, NothingToAuditWithoutAFitOrVertices)
{
    AtmoStage stage;
    stage.audit.vertices = 9;
    stage.auditDrawnSky();
    EXPECT_EQ(stage.audit.vertices, 0);
    prepareStage(stage);
    stage.auditDrawnSky();
    EXPECT_EQ(stage.audit.vertices, 0);
}

TEST(SkyAuditTest, TheModelsOwnColoursAuditNearZeroAtTheirOwnHeading)
{
    AtmoStage stage;
    prepareStage(stage);
    stage.buildConstants();
    const float altitude = stage.fitMetresPerUnit() * stage.altitudeUnits;
    for (float elevation : {5.0f, 20.0f}) {
        for (float azimuth : {-10.0f, 10.0f, 30.0f}) {
            Rgb radiance, t;
            const float heading = std::fabs(azimuth - stage.record.sunAt[0]);
            stage.model.skyRadiance(altitude, elevation, heading, 0.0f, 32, 12, radiance, t);
            stage.drawnSky.push_back(vertexAt(stage, elevation, azimuth, stage.model.displayLevels(radiance)));
        }
    }
    stage.drawnSky.push_back(stage.drawnSky.front());
    stage.drawnSky.back().skip = 1;
    stage.drawnSky.push_back(stage.drawnSky.front());
    stage.drawnSky.back().focal = 0.0f;
    stage.auditDrawnSky();
    EXPECT_EQ(stage.audit.vertices, 6);
    EXPECT_LT(stage.audit.worstOwn, 0.51f); // the colours were rounded to whole levels
    EXPECT_LE(stage.audit.meanOwn, stage.audit.worstOwn);
    EXPECT_GT(stage.audit.worstFrame, stage.audit.worstOwn); // the frame's heading differs
    EXPECT_EQ(stage.audit.worstEver, stage.audit.worstFrame);
    EXPECT_EQ(stage.audit.worstEverFrame, 500);

    // A later frame with smaller differences keeps the worst ever and its frame.
    stage.frame = 501;
    stage.drawnSky.resize(1);
    stage.auditDrawnSky();
    EXPECT_EQ(stage.audit.vertices, 1);
    EXPECT_EQ(stage.audit.worstEverFrame, 500);
}

TEST(SkyAuditTest, BelowTheGroundLineTheRecordsGroundIsExpected)
{
    AtmoStage stage;
    prepareStage(stage);
    SkyRecord::Layer ring;
    ring.height = 40.0f;
    ring.radius = 500.0f;
    stage.record.layers.push_back(ring);
    stage.buildConstants();
    ASSERT_EQ(stage.constants.atmoExtra[0], 0.0f);
    const Rgb ground{70.0f, 80.0f, 50.0f};
    stage.drawnSky.push_back(vertexAt(stage, -10.0f, 0.0f, ground));
    stage.drawnSky.push_back(vertexAt(stage, -3.0f, 40.0f, ground));
    stage.auditDrawnSky();
    EXPECT_EQ(stage.audit.vertices, 2);
    EXPECT_EQ(stage.audit.worstOwn, 0.0f);
    EXPECT_EQ(stage.audit.worstFrame, 0.0f);
}

} // namespace
} // namespace qv
