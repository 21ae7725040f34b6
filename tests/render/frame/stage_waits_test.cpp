#include "render/frame/stage_waits.h"

#include "world/atmosphere/atmo_stage.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(StageWaitsTest, TheAtmosphereComesBeforeTheExposureWhichWaitsForTwoSteadyReadings)
{
    RendererOptions options;
    options.skyMode = SkyMode::physical;
    AtmoStage sky;
    sky.options = &options;
    sky.medium.present = true;
    sky.medium.metering = 1.0f;
    sky.metering.hasMeter = true;
    sky.metering.exposure = 0.5f;
    sky.metering.target = 2.0f;
    sky.metering.settledInRow = 1;
    sky.fitting = true;
    sky.reason = "a new sky record";
    std::string reason = "left from before";
    EXPECT_TRUE(stageWaits(nullptr, sky, &reason));
    EXPECT_EQ(reason, "the atmosphere is being fitted on a worker thread (a new sky record)");

    sky.fitting = false;
    EXPECT_TRUE(stageWaits(nullptr, sky, &reason));
    EXPECT_EQ(reason, "the camera's exposure is still adapting to the frame (2.00 EV to go, 1 of 2 steady readings)");
    EXPECT_TRUE(stageWaits(nullptr, sky, nullptr)) << "the same answer without a text";
    sky.metering.target = 0.0f;
    EXPECT_TRUE(stageWaits(nullptr, sky, &reason));
    EXPECT_EQ(reason, "the camera's exposure is still adapting to the frame (0.00 EV to go, 1 of 2 steady readings)");

    sky.metering.settledInRow = 2;
    EXPECT_FALSE(stageWaits(nullptr, sky, &reason));
    EXPECT_EQ(reason, "");
}

} // namespace
} // namespace qv
