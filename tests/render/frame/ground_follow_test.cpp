#include "render/frame/ground_follow.h"

#include "render/capture/pass_camera.h"
#include "render/frame/scene_resolve.h"
#include "render/sky/fog.h"
#include "world/ground/drawable_stage.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace qv {
namespace {

struct FollowRig {
    RendererOptions options;
    SceneResolve scene;

    explicit FollowRig(TerrainMode mode = TerrainMode::advanced)
    {
        options.terrainMode = mode;
        scene.options = &options;
        scene.terrain->options = &options;
    }
    TerrainStage& stage() { return *scene.terrain; }
};

GroundProjection areaProjection(float h, int32_t width, int32_t height)
{
    GroundProjection p;
    p.valid = true;
    p.h = h;
    p.centreX = float(width) / 2;
    p.centreY = float(height) / 2;
    p.x1 = width - 1;
    p.y1 = height - 1;
    p.offsetY = 240;
    return p;
}

TEST(FollowGroundTest, SaysWhyNoProjectionWasRead)
{
    struct Case {
        const char* name;
        std::optional<TerrainMode> mode; // none: no options
        bool worldHasNoGround;
        const char* reason;
    };
    const Case cases[] = {
        {"no options", std::nullopt, false,
         "modern.terrain is console or off, so nothing read a projection off the frame"},
        {"console", TerrainMode::game, false,
         "modern.terrain is console or off, so nothing read a projection off the frame"},
        {"off", TerrainMode::none, false,
         "modern.terrain is console or off, so nothing read a projection off the frame"},
        {"a world without ground", TerrainMode::advanced, true,
         "this world holds no ground, so nothing read a projection off the frame"},
        {"no primitive replaced", TerrainMode::advanced, false,
         "no ground primitive was replaced, so none stated a projection"},
        {"no primitive replaced, modern", TerrainMode::modern, false,
         "no ground primitive was replaced, so none stated a projection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowRig rig(c.mode.value_or(TerrainMode::game));
        if (!c.mode)
            rig.scene.options = rig.stage().options = nullptr;
        rig.stage().worldHasNoGround = c.worldHasNoGround;
        rig.stage().beginFrame(nullptr, true, false);
        followGround(rig.scene, 1);
        ASSERT_NE(rig.scene.groundFollow.noProjection, nullptr);
        EXPECT_STREQ(rig.scene.groundFollow.noProjection, c.reason);
        EXPECT_FALSE(rig.scene.groundFollow.projection.valid);
        EXPECT_EQ(rig.scene.groundFollow.levelCount, 0u);
        EXPECT_EQ(rig.scene.groundFollow.levelMean, 0);
    }
}

TEST(FollowGroundTest, TheFramesFirstReplacedPrimitiveStatesTheProjectionAndAllGiveTheLevel)
{
    FollowRig rig;
    TerrainStage& stage = rig.stage();
    const uint8_t grey[2][3] = {{128, 128, 128}, {64, 64, 64}};
    const uint8_t white[1][3] = {{255, 255, 255}};

    stage.beginFrame(nullptr, true, false);
    stage.takeGroundPrimitive(areaProjection(256, 320, 240), false, grey, 2);
    stage.takeGroundPrimitive(areaProjection(300, 640, 480), true, white, 1);
    followGround(rig.scene, 1);
    const GroundFollowState& follow = rig.scene.groundFollow;
    EXPECT_EQ(follow.noProjection, nullptr);
    EXPECT_TRUE(follow.projection.valid);
    EXPECT_EQ(follow.projection.h, 256);
    EXPECT_EQ(follow.projection.x1, 319);
    EXPECT_EQ(follow.projection.y1, 239);
    EXPECT_EQ(follow.projection.offsetY, 240);
    EXPECT_EQ(stage.groundPrimitives, 2u);
    EXPECT_EQ(stage.flaggedPrimitives, 1u);
    EXPECT_EQ(follow.levelCount, 3u);
    EXPECT_NEAR(follow.levelMean, (1.0 + 0.5 + 255.0 / 128) / 3, 1e-6);

    // A frame without a replaced primitive keeps the last projection but says none was read.
    stage.beginFrame(nullptr, true, false);
    followGround(rig.scene, 1);
    EXPECT_FALSE(follow.projection.valid);
    EXPECT_EQ(follow.projection.h, 256);
    EXPECT_STREQ(follow.noProjection, "no ground primitive was replaced, so none stated a projection");
    EXPECT_EQ(follow.levelCount, 0u);
}

TEST(FollowGroundTest, TheFramesCameraAndTimeAreTakenOnlyWhileTheWorldHoldsAGround)
{
    struct Case {
        TerrainMode mode;
        bool worldHasNoGround;
        bool taken;
    };
    const Case cases[] = {{TerrainMode::advanced, false, true},
                          {TerrainMode::modern, false, true},
                          {TerrainMode::game, false, false},
                          {TerrainMode::advanced, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        FollowRig rig(c.mode);
        rig.stage().worldHasNoGround = c.worldHasNoGround;
        PassCamera unplaced;
        unplaced.valid = true;
        PassCamera placed;
        placed.valid = true;
        placed.hasPosition = true;
        placed.lensH = 280;
        for (int i = 0; i < 9; ++i)
            placed.rotation[i] = float(i);
        placed.position[0] = 1, placed.position[1] = -2, placed.position[2] = 3;
        rig.scene.passCameras = {unplaced, placed};
        takeGroundFrame(rig.scene, 100006);
        EXPECT_DOUBLE_EQ(rig.stage().frameSeconds, 0.1);
        EXPECT_EQ(rig.stage().cameraTaken, c.taken);
        if (c.taken) {
            EXPECT_EQ(rig.stage().camera.h, 280);
            EXPECT_EQ(rig.stage().camera.rotation[8], 8);
            EXPECT_EQ(rig.stage().camera.position[1], -2);
        }
    }
}

TEST(FollowGroundTest, ADrawableGroundIsPreparedUnderTheHeldSunAndItsSeaLevelIsTheAtmospheresSurface)
{
    FollowRig rig;
    rig.options.terrainRange = 2;
    TerrainStage& stage = rig.stage();
    test::holdDrawableGround(stage);
    stage.cameraTaken = true;
    stage.ground->seaLevel = 100;
    stage.camera.position[1] = -300;
    stage.camera.h = 200;
    // Looking down at the ground.
    const float rotation[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    std::memcpy(stage.camera.rotation, rotation, sizeof rotation);
    rig.scene.heldSun.held = true;
    rig.scene.heldSun.direction[0] = 0.6f;
    rig.scene.heldSun.direction[1] = -0.8f;
    rig.scene.heldSun.direction[2] = 0;
    rig.scene.atmosphere.constants.atmoCam = {50, 0.25f, 6360000, 100000};

    followGround(rig.scene, 2);
    EXPECT_FALSE(stage.patches.empty());
    EXPECT_FLOAT_EQ(stage.sunRaw[0], 0.6f);
    EXPECT_FLOAT_EQ(stage.sunRaw[1], -0.8f);
    EXPECT_EQ(stage.constants.tSun[3], 1);
    EXPECT_EQ(rig.scene.atmosphere.surfaceHeight, 25);
    EXPECT_EQ(rig.scene.atmosphere.constants.atmoSurface[0], 25);
    // The camera is placed again over the new surface.
    AtmoConstants placed;
    placed.atmoCam = {50, 0.25f, 6360000, 100000};
    placed.atmoSurface[0] = 25;
    placed.placeCamera(50);
    EXPECT_EQ(rig.scene.atmosphere.constants.atmoSurface[1], placed.atmoSurface[1]);
    EXPECT_EQ(rig.scene.atmosphere.constants.atmoSurface[2], placed.atmoSurface[2]);

    // A ground not built leaves the atmosphere's surface alone.
    rig.scene.atmosphere.surfaceHeight = 7;
    stage.ground->built = false;
    followGround(rig.scene, 2);
    EXPECT_EQ(rig.scene.atmosphere.surfaceHeight, 7);
    EXPECT_TRUE(stage.patches.empty());
}

TEST(FollowGroundTest, TheTileGroundTakesTheBandsFullDepthReachAndMetric)
{
    FollowRig rig(TerrainMode::modern);
    FogBand band;
    band.options = &rig.options;
    band.titleBand = true;
    band.titleStart = 100;
    band.titleEnd = 2000;
    band.titleReach = 1500;
    band.titleMetricStated = true;
    band.titleRadial = true;
    GroundFrameSky sky = groundFrameSky(rig.scene, band, 1);
    EXPECT_EQ(sky.tileFog.fullDepth, 0); // the fog is off
    EXPECT_EQ(sky.tileFog.reach, 0);
    EXPECT_TRUE(sky.tileFog.radial);

    rig.options.fog = true;
    ASSERT_TRUE(band.applies());
    sky = groundFrameSky(rig.scene, band, 1);
    EXPECT_EQ(sky.tileFog.fullDepth, band.fullDepth());
    EXPECT_GT(sky.tileFog.fullDepth, 0);
    EXPECT_EQ(sky.tileFog.reach, 1500);
    band.titleReach = -1; // no record states it
    EXPECT_EQ(groundFrameSky(rig.scene, band, 1).tileFog.reach, 0);
    // The settings' fog shape outweighs the band's metric.
    rig.options.fogShapeGiven = true;
    rig.options.fogPlanar = true;
    EXPECT_FALSE(groundFrameSky(rig.scene, band, 1).tileFog.radial);
}

} // namespace
} // namespace qv
