#include "render/frame/scene_resolve.h"
#include "temp_folder.h"
#include "world/ground/ground_projection.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// A stage folder seen by a straight camera 550 above the ground through a lens of 500 on a
// 320 x 240 picture shown 16 rows down, with a sun, a haze, the title's recorded sun (its
// disc alone, with the disc's fitted sprite) and a dome of one triangle.
constexpr const char* kTakenStage = "version 1\n"
                                    "frame 12\n"
                                    "time 2.5\n"
                                    "camera_r 1 0 0 0 1 0 0 0 1\n"
                                    "camera_pos 0 -550 0\n"
                                    "camera_lens 500 0 0\n"
                                    "camera_end\n"
                                    "projection 500 160 120 0 0 319 239\n"
                                    "display 0 16 320 240 0\n"
                                    "haze 10 20 30\n"
                                    "sun_world 0.1 0.05 1\n"
                                    "sun_record_light 100 50 1000 90 40 1000 110 40 1000 90 60 1000 110 60 1000\n"
                                    "sun_record_word 1 0 480\n"
                                    "sun_record_window 10 100 300\n"
                                    "sun_record_disc 1 2 3 4 17 18 77\n"
                                    "sun_record_glow 5 6 7 8 33 34 0 2 9 10 0 0 1024\n"
                                    "sun_record_chain 51 3000 4000 1 800 5 1 4 0 0 32 16 8 64 0 32 16\n"
                                    "sun_record_grey 2000 3 5 0 0 320 240 64\n"
                                    "sun_record_sky 1000\n"
                                    "sun_sprite0_where 128 256 272 0 0 0 16 16\n"
                                    "sun_sprite0_texels 256 200 200 1 0\n"
                                    "sky_shape dome\n"
                                    "sky_dome 0 0 1 255 0 0 1 0 1 0 255 0 0 1 1 0 0 255\n"
                                    "sky_dome_fade 0.5\n";

struct StageTakeRun {
    explicit StageTakeRun(const std::string& text)
    {
        folder.write("stage.txt", text);
        std::string reason;
        EXPECT_TRUE(StageFrame::readStageTxt(folder.root().string(), frame, &reason, nullptr)) << reason;
        options.sunMode = SunMode::modern;
        options.skyMode = SkyMode::modern;
        scene.options = &options;
    }

    test::TempFolder folder;
    StageFrame frame;
    RendererOptions options;
    SceneResolve scene;
};

TEST(StageTakeTest, AStageFolderSetsTheSceneUp)
{
    StageTakeRun run(std::string(kTakenStage) + "sun_core_where 64 128 0 0 8 8 16 16\n");
    ResolvedModel model;
    model.identity = 9;
    run.scene.stageTake.models = {model, model};
    // What the title's last frame drew of its sky.
    run.scene.skyCapture.stars.push_back({10, 20, 1, 1, 1});
    const float span[2] = {100, 200};
    run.scene.skyCapture.depths.add(3, span, 2);
    run.scene.takeStageFrame(run.frame, true);
    const StageTake& take = run.scene.stageTake;
    EXPECT_TRUE(run.scene.skyCapture.stars.empty());
    EXPECT_TRUE(run.scene.skyCapture.depths.spans[3].empty());

    // The core sprite's entry goes to the frame's sun and to every placed model; the frame
    // names no corona.
    ASSERT_NE(take.sun.coreProfile, nullptr);
    EXPECT_EQ(take.sun.coreProfile->where[0], 64u);
    for (const ResolvedModel& placed : take.models) {
        EXPECT_EQ(placed.sunCore, take.sun.coreProfile);
        EXPECT_EQ(placed.sunCorona, nullptr);
    }

    // The sun where its direction meets the picture: 0.1 x 500 + 160, 0.05 x 500 + 120.
    EXPECT_TRUE(take.sun.drawn);
    EXPECT_FLOAT_EQ(take.sun.centre[0], 210.0f);
    EXPECT_FLOAT_EQ(take.sun.centre[1], 145.0f);
    EXPECT_TRUE(run.scene.heldSun.held);
    EXPECT_FLOAT_EQ(run.scene.heldSun.direction[0], 0.1f);

    EXPECT_EQ(take.folderSun.text, "the sun from the folder's record on this camera (H 500, half-width 160; the record "
                                   "measured at H 480): at 50,25 (S 75), 1 sprites, 0 with no profile in the folder "
                                   "(not drawn); the chain at the law's own 0 (no random, no height); no glare in the "
                                   "record");
    ASSERT_EQ(take.folderSun.sprites.size(), 1u);
    EXPECT_NE(take.folderSun.sprites[0], nullptr);

    EXPECT_TRUE(take.hazeGiven);
    EXPECT_EQ(take.haze, 0xFF1E140Au);
    EXPECT_EQ(run.scene.stage.frame, 12u);
    EXPECT_FLOAT_EQ(run.scene.atmosphere.frameTime, 2.5f);

    // The dome's triangle on the picture moved 16 rows down, its colours half faded.
    ASSERT_EQ(take.dome.size(), 3u);
    EXPECT_FLOAT_EQ(take.dome[1].x, 660.0f);
    EXPECT_FLOAT_EQ(take.dome[2].y, 636.0f);
    EXPECT_FLOAT_EQ(take.dome[0].y, 136.0f);
    EXPECT_EQ(take.dome[0].red, 128);
    EXPECT_EQ(take.dome[1].green, 128);

    EXPECT_EQ(take.objects.counts().framesBuilt, 1u);
    EXPECT_FALSE(take.skyFitRun) << "a dome is not fitted";

    // Without the modern sky the dome is not drawn; without the modern sun no folder sun.
    run.options.skyMode = SkyMode::game;
    run.options.sunMode = SunMode::game;
    run.scene.takeStageFrame(run.frame, true);
    EXPECT_TRUE(take.dome.empty());
    EXPECT_TRUE(take.folderSun.text.empty());
    EXPECT_EQ(take.objects.counts().builtNeverDrawn, 1u) << "the first frame was never drawn";
}

TEST(StageTakeTest, CamerasTheFrameLacks)
{
    // No camera at all: the sun is not placed, and with a layered sky under the engine's sky
    // the fit has no camera.
    const std::string layered = "version 1\n"
                                "projection 500 160 120 0 0 319 239\n"
                                "sun_world 0 0 1\n"
                                "sky_shape layers\n"
                                "sky_zenith 10 20 30\n";
    StageTakeRun none(layered);
    none.options.engineSky = true;
    none.scene.caps.engineSky = 1;
    none.scene.takeStageFrame(none.frame, true);
    const StageTake& take = none.scene.stageTake;
    EXPECT_FALSE(take.sun.drawn);
    EXPECT_TRUE(none.scene.heldSun.held) << "the direction is held all the same";
    EXPECT_FALSE(take.hazeGiven);
    EXPECT_EQ(take.haze, 0xFF000000u);
    EXPECT_FALSE(take.skyCamera.present);
    EXPECT_STREQ(take.skyCamera.message, "no camera with a rotation and a position in the folder");
    EXPECT_EQ(none.scene.skyFit.view.text, std::string("no camera with a rotation and a position in the folder"));

    // A camera with a rotation and no position places the sun but is skipped for the fit
    // and for the models' distances.
    StageTakeRun unplaced(layered + "camera_r 1 0 0 0 1 0 0 0 1\ncamera_end\n");
    unplaced.options.engineSky = true;
    unplaced.scene.caps.engineSky = 1;
    ResolvedModel model;
    model.identity = 5;
    model.jumpLimit = 1.0;
    unplaced.scene.stageTake.models = {model};
    unplaced.scene.takeStageFrame(unplaced.frame, true);
    unplaced.scene.stageTake.objects.commit();
    unplaced.scene.stageTake.models[0].position[0] = 10.0;
    unplaced.scene.takeStageFrame(unplaced.frame, true);
    const StageTake& second = unplaced.scene.stageTake;
    EXPECT_TRUE(second.sun.drawn);
    EXPECT_FALSE(second.skyCamera.present);
    ASSERT_EQ(second.objects.jumpLog().size(), 1u);
    EXPECT_EQ(second.objects.jumpLog()[0].fromCamera, -1.0);

    // With a placed camera the fit reads the record against it.
    StageTakeRun placed(layered + "camera_r 1 0 0 0 1 0 0 0 1\ncamera_pos 0 -550 0\ncamera_end\n");
    placed.options.engineSky = true;
    placed.scene.caps.engineSky = 1;
    placed.scene.takeStageFrame(placed.frame, true);
    EXPECT_TRUE(placed.scene.stageTake.skyCamera.present);
    EXPECT_STREQ(placed.scene.stageTake.skyCamera.message, "the stage's camera");
    EXPECT_FLOAT_EQ(placed.scene.skyFit.view.position[1], -550.0f);
}

TEST(StageTakeTest, TheAtmosphereKeepsTheStagesCameraWhenItIsReadyWithARecord)
{
    const std::string stage = "version 1\n"
                              "camera_r 0 0 1 0 1 0 -1 0 0\n"
                              "camera_end\n"
                              "sky_shape layers\n"
                              "sky_zenith 10 20 30\n";
    for (const bool ready : {true, false}) {
        StageTakeRun run(stage);
        run.options.skyMode = SkyMode::physical;
        run.scene.atmosphere.options = &run.options;
        run.scene.atmosphere.switches = {true, true, true, ready};
        run.scene.takeStageFrame(run.frame, true);
        const AtmoStage& atmosphere = run.scene.atmosphere;
        // Without a medium any camera with its rotation will do.
        EXPECT_EQ(atmosphere.hasCamera, ready) << ready;
        if (ready) {
            EXPECT_EQ(atmosphere.camera.rotation[2], 1.0f);
        }
    }
}

TEST(StageTakeTest, UnderTheAdvancedSkyAndSunTheStagesMediumSizesAndTurnsTheSun)
{
    // The record's sun due ahead (azimuth 0) at 10 degrees. The straight camera's lens of 500
    // puts a sun at elevation e at 120 - 500 tan e.
    struct Case {
        const char* name;
        float halfAngle;
        float mediumElevation; // -1000: the medium states none
        float floor;           // modern.sun_elevation
        float recordElevation; // -1000: the record states none
        float angle;
        float y;
    };
    const Case cases[] = {
        {"the medium's own angle and elevation", 0.01f, 30.0f, 45.0f, 10.0f, 0.01f, 120.0f - 288.675f},
        {"the floor above the record's", 0.0f, -1000.0f, 20.0f, 10.0f, 0.00465f, 120.0f - 181.985f},
        {"the record's above the floor", 0.0f, -1000.0f, 5.0f, 10.0f, 0.00465f, 120.0f - 88.163f},
        // The stage's own sun_world (0.1, 0.05, 1) stands.
        {"the record states no elevation", 0.0f, 30.0f, 0.0f, -1000.0f, 0.00465f, 145.0f},
    };
    for (const Case& c : cases) {
        StageTakeRun run(kTakenStage);
        run.options.skyMode = SkyMode::physical;
        run.options.sunMode = SunMode::advanced;
        run.options.sunElevation = c.floor;
        run.scene.atmosphere.options = &run.options;
        run.frame.environment.present = true;
        run.frame.environment.sunHalfAngleTan = c.halfAngle;
        run.frame.environment.sunElevation = c.mediumElevation;
        run.frame.sky.sunAt[0] = 0.0f;
        run.frame.sky.sunAt[1] = c.recordElevation;
        run.scene.takeStageFrame(run.frame, true);
        const SunLight& sun = run.scene.stageTake.sun;
        EXPECT_FLOAT_EQ(sun.angle[0], c.angle) << c.name;
        EXPECT_TRUE(sun.drawn) << c.name;
        EXPECT_NEAR(sun.centre[1], c.y, 0.01f) << c.name;
    }
}

TEST(StageTakeTest, TheTerrainStageTakesTheStagesGroundCameraProjectionAndLevel)
{
    StageTakeRun run(std::string(kTakenStage) + "ground_level 0.75 40\nterrain ground\nterrain_name hills\n" +
                     "terrain_hash 77\n");
    run.options.terrainMode = TerrainMode::advanced;
    run.scene.terrain = std::make_unique<TerrainStage>(TerrainStageTasks{});
    TerrainStage& terrain = *run.scene.terrain;
    terrain.options = &run.options;
    run.scene.takeStageFrame(run.frame, true);
    EXPECT_FALSE(terrain.worldHasNoGround);
    EXPECT_TRUE(terrain.asked);
    EXPECT_EQ(terrain.ask.folder, "ground");
    EXPECT_EQ(terrain.ask.bakeName, "hills");
    EXPECT_EQ(terrain.ask.id, 77u);
    EXPECT_TRUE(terrain.depthAvailable);
    ASSERT_TRUE(terrain.cameraTaken);
    EXPECT_EQ(terrain.camera.position[1], -550.0f);
    ASSERT_TRUE(terrain.projectionStated);
    EXPECT_EQ(terrain.h, 500u);
    EXPECT_EQ(terrain.centreX, 160.0f);
    EXPECT_EQ(terrain.x1, 319);
    EXPECT_EQ(terrain.y1, 239);
    EXPECT_EQ(terrain.offsetY, 0) << "a folder's frame stands at the origin";
    EXPECT_EQ(terrain.recordedLevel, 0.75f);
    EXPECT_EQ(terrain.levelCount, 40u);
    EXPECT_DOUBLE_EQ(terrain.levelSum, 30.0);
    EXPECT_DOUBLE_EQ(terrain.frameSeconds, 2.5);

    // A second projection in the frame is ignored; the next frame's first is taken.
    GroundProjection other;
    other.valid = true;
    other.h = 300.0f;
    takeFrameCamera(terrain, other);
    EXPECT_EQ(terrain.h, 500u);
    terrain.beginFrame(nullptr, true, false);
    other.h = 1e9f; // past what the title can state: held at the largest
    takeFrameCamera(terrain, other);
    EXPECT_EQ(terrain.h, 65535u);

    // A stage without a ground, or one that says it has none, holds no ground of the world's.
    for (const char* line : {"", "terrain none\n"}) {
        StageTakeRun bare(std::string(kTakenStage) + line);
        bare.scene.terrain = std::make_unique<TerrainStage>(TerrainStageTasks{});
        TerrainStage& bareTerrain = *bare.scene.terrain;
        bare.scene.takeStageFrame(bare.frame, false);
        EXPECT_TRUE(bareTerrain.worldHasNoGround) << line;
        EXPECT_FALSE(bareTerrain.depthAvailable) << line;
    }
}

} // namespace
} // namespace qv
