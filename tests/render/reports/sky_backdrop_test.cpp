// The backdrop drawn from the title's sky record: what the fit put into it, counted once a
// frame, and the report's lines, read from a stage folder's record through the frame's own
// take and extras.
#include "render/frame/console_frame_builder.h"
#include "render/frame/frame_passes.h"
#include "render/frame/recording_backend.h"
#include "render/frame/scene_resolve.h"
#include "render/frame_input.h"
#include "render/reports/sky_topic.h"
#include "render/sky/sky_backdrop.h"
#include "temp_folder.h"
#include "world/atmosphere/sky_record_fit.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace qv {
namespace {

// A record of `ahead` boundaries drawn ahead of the camera, 100 apart in height, the second
// glowing, over a ground colour.
SkyRecord layeredRecord(int ahead)
{
    SkyRecord record;
    record.shape = SkyRecord::Shape::layers;
    record.zenith[0] = 10, record.zenith[1] = 20, record.zenith[2] = 30;
    record.hasGround = true;
    record.ground[0] = 0x40, record.ground[1] = 0x50, record.ground[2] = 0x60;
    for (int i = 0; i < ahead; ++i) {
        SkyRecord::Layer layer;
        layer.height = 1000.0f - 100.0f * float(i);
        layer.distance = 5000.0f;
        for (int c = 0; c < 3; ++c)
            layer.towardSun[c] = layer.awayFromSun[c] = uint8_t(0x11 * (i + 1) + c);
        layer.glows = i == 1;
        record.layers.push_back(layer);
    }
    return record;
}

TEST(SkyBackdropTest, TheReportByWhatTheFitPutIntoIt)
{
    SkyBackdrop backdrop;
    backdrop.note = "no camera: none this frame";
    EXPECT_EQ(backdrop.report(),
              "    sky backdrop (modern.sky = modern): not drawn yet - no camera: none this frame\n");

    // Five boundaries ahead: four drawn, one left; a camera 550 up looking level.
    SkyCameraView view;
    view.valid = true;
    view.position[1] = -550.0f;
    view.text = "the stage's camera";
    SkyRecordFit fit;
    const SkyRecord record = layeredRecord(5);
    ASSERT_TRUE(fitSkyRecord(fit, &record, view, nullptr, -1.0f)) << fit.reason;
    backdrop.drawnFrom(fit);
    backdrop.drawnFrom(fit); // a second draw of the same frame counts no frame
    const std::string text = backdrop.report();
    EXPECT_EQ(
        text.find("    sky backdrop (modern.sky = modern, render/sky/sky_backdrop.h): drawn this frame; 4 boundaries "
                  "ahead, the camera (the stage's camera) at 550 units, pitch "),
        0u)
        << text;
    EXPECT_NE(text.find(" levels (the record's description); 1 frames drawn from the record, 0 of them with the sun "
                        "law's glow\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n      the record has 5 boundaries ahead; the pass holds 4, so 1 are not drawn\n"),
              std::string::npos)
        << text;
    // Each boundary's colour as the fit gave it, the glowing one starred, then the ground.
    std::string colours = "      boundary colours:";
    for (int i = 1; i <= 4; ++i) {
        char entry[16];
        std::snprintf(entry, sizeof entry, " %02X%02X%02X%s", unsigned(fit.constants[size_t(9 + i)][0]),
                      unsigned(fit.constants[size_t(9 + i)][1]), unsigned(fit.constants[size_t(9 + i)][2]),
                      i == 2 ? "*" : "");
        colours += entry;
    }
    EXPECT_NE(text.find(colours + ", below 405060\n"), std::string::npos) << text;

    backdrop.beginFrame();
    EXPECT_NE(backdrop.report().find(": not this frame; 4 boundaries ahead"), std::string::npos) << backdrop.report();
}

// A stage folder's layered sky under the modern sky with the engine's sky on: the frame's
// take fits the record to the folder's camera, the frame's sky fill over the folder's
// projection draws it, and the sky topic reports the backdrop; a frame with no projection to
// draw it into, or whose fill is not drawn, says so and keeps the count.
TEST(SkyBackdropTest, TheSkyTopicReportsTheBackdropTheFrameDrew)
{
    test::TempFolder folder;
    folder.write("stage.txt", "version 1\n"
                              "camera_r 1 0 0 0 1 0 0 0 1\n"
                              "camera_pos 0 -550 0\n"
                              "camera_end\n"
                              "projection 500 160 120 0 0 319 239\n"
                              "sky_shape layers\n"
                              "sky_zenith 10 20 30\n"
                              "sky_layer 1000 5000 0  17 18 19  17 18 19  0 0\n"
                              "sky_layer 900 5000 0  34 35 36  34 35 36  0 1\n");
    StageFrame frame;
    std::string reason;
    ASSERT_TRUE(StageFrame::readStageTxt(folder.root().string(), frame, &reason, nullptr)) << reason;
    RendererOptions options;
    options.skyMode = SkyMode::modern;
    options.engineSky = true;
    SceneResolve scene;
    scene.options = &options;
    scene.atmosphere.options = &options;
    scene.caps.engineSky = 1;
    EXPECT_NE(skyTopic(scene).find("\n    sky backdrop (modern.sky = modern): not drawn yet\n"), std::string::npos)
        << skyTopic(scene);

    // Fitted, but the frame has no projection, so no sky area: nothing is drawn, and the
    // report says why.
    StageFrame unseen = frame;
    unseen.projection = StageFrame::Projection{};
    scene.takeStageFrame(unseen, true);
    ASSERT_TRUE(scene.stageTake.skyFitRun) << scene.skyFit.reason;
    std::vector<ExtraRecord> none;
    scene.frameExtras(true, true, none);
    EXPECT_NE(
        skyTopic(scene).find("\n    sky backdrop (modern.sky = modern): not drawn yet - the frame has no sky area "
                             "to draw it into\n"),
        std::string::npos)
        << skyTopic(scene);

    scene.takeStageFrame(frame, true);
    std::vector<ExtraRecord> extras;
    scene.frameExtras(true, true, extras);
    ASSERT_FALSE(extras.empty());
    EXPECT_EQ(extras[0].skyCode, 11.0f) << "the fill drawn from the record";
    EXPECT_EQ((std::array<int32_t, 4>{extras[0].rect[0], extras[0].rect[1], extras[0].rect[2], extras[0].rect[3]}),
              (std::array<int32_t, 4>{0, 0, 319, 239}))
        << "over the folder's projection";
    std::string topic = skyTopic(scene);
    EXPECT_NE(topic.find("\n    sky backdrop (modern.sky = modern, render/sky/sky_backdrop.h): drawn this frame; 2 "
                         "boundaries ahead, the camera (the stage's camera) at 550 units, pitch "),
              std::string::npos)
        << topic;
    EXPECT_NE(topic.find("; 1 frames drawn from the record, 0 of them with the sun law's glow\n      boundary "
                         "colours: "),
              std::string::npos)
        << topic;

    // The next frame is taken and its fill never drawn: not this frame, still one in all.
    scene.takeStageFrame(frame, true);
    topic = skyTopic(scene);
    EXPECT_NE(topic.find(": not this frame; 2 boundaries ahead"), std::string::npos) << topic;
    EXPECT_NE(topic.find("; 1 frames drawn from the record, 0 of them"), std::string::npos) << topic;

    // A stage with no sky record gives the backdrop nothing to draw, and the report says so.
    StageFrame bare;
    ASSERT_TRUE(StageFrame::readStageText(folder.root().string(), "version 1\n", bare, &reason, nullptr)) << reason;
    scene.takeStageFrame(bare, true);
    EXPECT_NE(skyTopic(scene).find(": not this frame; 2 boundaries ahead, the camera (the stage's camera) at 550 "),
              std::string::npos);
    EXPECT_NE(skyTopic(scene).find(" - the frame's stage carries no sky record\n"), std::string::npos)
        << skyTopic(scene);

    // Without the engine's sky the section has no backdrop.
    options.engineSky = false;
    EXPECT_EQ(skyTopic(scene).find("sky backdrop"), std::string::npos);
}

// The title's world as the host hands it over, on a stage folder whose sky is one layered
// record (as the race's is): the frame's take fits the record to the stage's camera, and the
// sky fill over the stage's projection draws it from the record.
TEST(SkyBackdropTest, AFrameOfTheTitlesWorldDrawsTheBackdropOverItsProjection)
{
    test::TempFolder folder;
    folder.write("stage.txt", "version 1\n"
                              "camera_r 1 0 0 0 1 0 0 0 1\n"
                              "camera_pos 0 -550 0\n"
                              "camera_end\n"
                              "sky_zenith 9 7 19\n"
                              "sky_ground 16 12 32\n"
                              "sky_layer 0 6000 0 16 12 32 16 12 32 0 0\n");
    StageFrame stage;
    std::string reason;
    ASSERT_TRUE(StageFrame::readStageTxt(folder.root().string(), stage, &reason, nullptr)) << reason;
    // What the host's world step makes of it: the title's state, seen through its camera.
    stage.source = StageSource::titleWorld;
    stage.projection.present = true;
    stage.projection.h = 256.0f;
    stage.projection.centre[0] = 160.0f;
    stage.projection.centre[1] = 120.0f;
    stage.projection.area[2] = 319;
    stage.projection.area[3] = 239;
    RendererOptions options;
    options.skyMode = SkyMode::modern;
    options.engineSky = true;
    SceneResolve scene;
    scene.options = &options;
    scene.atmosphere.options = &options;
    scene.caps.engineSky = 1;
    scene.terrain->options = &options;
    FrameInput input;
    input.stage = &stage;
    const ConsoleDisplay display{0, 0, 320, 240, 0};
    ConsoleFrameBuilder builder;
    test::RecordingBackend backend;
    builder.build(input, display, 1, scene, options, nullptr, backend);

    const auto drawn = std::find_if(builder.batches.begin(), builder.batches.end(),
                                    [](const ConsoleBatch& batch) { return batch.skyCode == 11.0f; });
    ASSERT_NE(drawn, builder.batches.end()) << scene.skyBackdrop.report();
    const std::string topic = skyTopic(scene);
    EXPECT_NE(topic.find("\n    sky backdrop (modern.sky = modern, render/sky/sky_backdrop.h): drawn this frame; 1 "
                         "boundaries ahead, the camera (the stage's camera) at 550 units, pitch "),
              std::string::npos)
        << topic;
    EXPECT_NE(topic.find("; 1 frames drawn from the record, 0 of them with the sun law's glow\n"), std::string::npos)
        << topic;
}

} // namespace
} // namespace qv
