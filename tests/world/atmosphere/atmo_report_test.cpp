#include "atmo_stage_fixture.h"

#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

std::string lineWith(const std::string& text, const std::string& start)
{
    const size_t at = text.find(start);
    if (at == std::string::npos)
        return {};
    return text.substr(at, text.find('\n', at) - at + 1);
}

struct AtmoReportTest : ::testing::Test {
    void SetUp() override
    {
        options.skyMode = SkyMode::physical;
        prepareStage(stage);
        stage.options = &options;
    }
    RendererOptions options;
    AtmoStage stage;
};

TEST_F(AtmoReportTest, SectionOnlyUnderTheAdvancedSkyAndOneLineWithoutARecord)
{
    AtmoStage bare;
    EXPECT_EQ(bare.report(), "");
    RendererOptions modern;
    modern.skyMode = SkyMode::modern;
    bare.options = &modern;
    EXPECT_EQ(bare.report(), "");
    stage.hasRecord = false;
    EXPECT_EQ(stage.report(), "    atmosphere: no sky record from the title this frame\n");
}

TEST_F(AtmoReportTest, StatusFromTheStage)
{
    EXPECT_EQ(stage.statusText(), "this backend has no atmosphere pass");
    stage.drawEnabled = true;
    EXPECT_EQ(stage.statusText(), "");
    stage.fit.ok = false;
    stage.fit.why = "the record yields too few samples to fit";
    EXPECT_EQ(stage.statusText(), "the record yields too few samples to fit");
    stage.hasCamera = false;
    stage.medium.present = true;
    EXPECT_EQ(stage.statusText(), "prepared atmosphere requires a world camera position and rotation");
    stage.hasRecord = false;
    EXPECT_EQ(stage.statusText(), "the title has named no sky record");
}

TEST_F(AtmoReportTest, FittedStageWithoutAMedium)
{
    stage.drawEnabled = true;
    stage.record.name = "dusk";
    stage.fitsAdopted = 3;
    stage.lastAdoptionFrame = 480;
    stage.reason = "a new record";
    stage.buildConstants();
    const std::string text = stage.report();
    // Without a medium the mist is the options' own, 2e-4 per metre over a 150 m scale.
    EXPECT_EQ(text.find("    mist: extinction 0.00020 per m at its floor (0 m up), scale height 150 m, albedo 0.90; on "
                        "surfaces, not the sky\n    atmosphere: drawing (the gradient, by world direction) fitted to "
                        "dusk: rayleigh x1.30"),
              0u)
        << text;
    EXPECT_EQ(text.find("environment:"), std::string::npos);
    EXPECT_EQ(lineWith(text, "      camera: bearing"), "      camera: bearing 0.0, pitch -10.0, roll 90.0 deg; band "
                                                       "vertices drawn:\n");
    EXPECT_EQ(lineWith(text, "      audit:"), "      audit: no band vertices drawn this frame\n");
    // The boundaries 360 units up 2000 ahead and level 3000 ahead, from 40 units up.
    EXPECT_EQ(lineWith(text, "      fits made"),
              "      fits made 3, the last at frame 480 (a new record); the boundaries this frame at 10.2 / 0.0 deg, "
              "ground circle none in view; 13 of 32 correction rows this frame\n");
    EXPECT_NE(text.find("the artist's correction measured at "), std::string::npos);
}

TEST_F(AtmoReportTest, BandVerticesListTenThenStop)
{
    AtmoStage::DrawnSkyVertex v;
    v.x = 10.0f;
    v.y = -20.0f;
    v.focal = 300.0f;
    v.colour[0] = 0xAB;
    v.colour[1] = 0x01;
    v.colour[2] = 0xFF;
    v.skip = 1;
    stage.drawnSky.assign(12, v);
    const std::string line = lineWith(stage.report(), "      camera: bearing");
    size_t listed = 0;
    for (size_t at = line.find(" (10,-20)c AB01FF@"); at != std::string::npos;
         at = line.find(" (10,-20)c AB01FF@", at + 1))
        ++listed;
    EXPECT_EQ(listed, 10u);
    EXPECT_NE(line.find(" ...\n"), std::string::npos);
}

TEST_F(AtmoReportTest, MeteredCameraAndItsClockLine)
{
    stage.medium.present = true;
    stage.medium.metering = 1.0f;
    stage.medium.exposure = 2.0f;
    stage.medium.meteringRangeEv = 1.5f;
    options.skyExposure = 0.5f;
    stage.metering.exposure = 3.0f;
    stage.metering.target = 3.5f;
    stage.metering.lastLuminance = -2.25f;
    stage.metering.applied = 40;
    stage.metering.hasMeter = true;
    stage.metering.settledInRow = 2;
    stage.metering.largestStep = 0.75f;
    stage.metering.largestStepFrame = 77;
    stage.metering.repeatedTotal = 4;
    stage.metering.longestRun = 2;
    stage.metering.stalls = 1;
    stage.buildConstants();
    const std::string text = stage.report();
    EXPECT_EQ(lineWith(text, "      camera: metered"),
              "      camera: metered exposure 3.000 heading for 3.500 (the world's log2 mean luminance -2.250, 40 "
              "readings applied 5 frames after they were taken, settled), within 1.5 stops of the reference 24.000; "
              "compensation 1.000, so 3.000 on the frame; shoulder display curve\n");
    EXPECT_EQ(lineWith(text, "      the largest step"),
              "      the largest step of the exposure in one reading: 0.75 stops, the reading of frame 77; 4 readings "
              "on a repeated clock, 2 at most in a row; 1 stalls held to 0.10 s\n");
    stage.metering.hasMeter = false;
    EXPECT_NE(stage.report().find(", no meter on this backend)"), std::string::npos);
    stage.medium.metering = 0.0f;
    stage.buildConstants();
    EXPECT_EQ(lineWith(stage.report(), "      camera: fixed"),
              "      camera: fixed exposure 24.000; shoulder display curve\n");
}

TEST_F(AtmoReportTest, BoundaryAnglesAndCurveNames)
{
    SkyRecord::Layer above;
    above.height = 140.0f;
    above.radius = 50.0f; // no larger than the 100 units above: straight up
    SkyRecord::Layer below = above;
    below.height = -60.0f;
    SkyRecord::Layer ring = above;
    ring.radius = 200.0f; // asin(100 / 200)
    SkyRecord::Layer neither;
    stage.record.layers = {above, below, neither, ring};
    EXPECT_EQ(stage.boundaryAngles(), "90.0 / -90.0 / 30.0");
    stage.record.layers = {neither};
    EXPECT_EQ(stage.boundaryAngles(), "none");

    const struct {
        float selector;
        const char* name;
    } curves[] = {{0.0f, "shoulder"},           {1.4f, "film (AgX)"},
                  {2.0f, "film (AgX, punchy)"}, {3.0f, "film (Khronos PBR Neutral)"},
                  {5.0f, "shoulder"},           {-1.0f, "shoulder"}};
    for (const auto& c : curves) {
        stage.constants.atmoCamera[0] = c.selector;
        EXPECT_STREQ(stage.displayCurveName(), c.name) << c.selector;
    }
}

} // namespace
} // namespace qv
