#include "world/ground/terrain_stage.h"

#include "world/city/plan/city_set.h"
#include "world/ground/drawable_stage.h"
#include "world/ground/look_from.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/title_ground.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

constexpr float kToRadians = 0.017453292f;

// A sun at the elevation (degrees) on the azimuth of +x, y pointing down.
GroundFrameSky sunAt(float elevation)
{
    GroundFrameSky sky;
    sky.hasFallbackSun = true;
    sky.fallbackSun[0] = std::cos(elevation * kToRadians);
    sky.fallbackSun[1] = -std::sin(elevation * kToRadians);
    sky.fallbackSun[2] = 0;
    return sky;
}

TEST(GroundFrameTest, TheSunIsRaisedToItsFloorAndCastsShadowsOnlyAboveMinusTwoDegrees)
{
    struct Case {
        float elevation;
        float used; // degrees
        bool shadows;
    };
    const Case cases[] = {{-10, 6, false}, {-1, 6, true}, {3, 6, true}, {30, 30, true}, {-2.5f, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elevation);
        RendererOptions options; // modern.sun_elevation 6
        TerrainStage stage{TerrainStageTasks{}};
        stage.options = &options;
        const TerrainFrameLight light = stage.frameLight(sunAt(c.elevation));
        EXPECT_NEAR(stage.sunElevation, c.elevation, 1e-3);
        EXPECT_NEAR(std::asin(-light.sun[1]) / kToRadians, c.used, 1e-3);
        EXPECT_NEAR(std::atan2(light.sun[0], light.sun[2]), 90 * kToRadians, 1e-5); // the azimuth holds
        EXPECT_EQ(light.shadows, c.shadows);
        EXPECT_EQ(light.sunFloor, 6);
    }
    // A stage environment that states its sun's elevation lifts the floor.
    RendererOptions options;
    TerrainStage stage{TerrainStageTasks{}};
    stage.options = &options;
    GroundFrameSky sky = sunAt(-10);
    sky.environment = true;
    sky.stageSunElevation = -10;
    const TerrainFrameLight light = stage.frameLight(sky);
    EXPECT_EQ(light.sunFloor, -90);
    EXPECT_NEAR(light.sun[1], std::sin(10 * kToRadians), 1e-6);
}

TEST(GroundFrameTest, TheGainBringsALevelSurfaceToTheTitlesShading)
{
    RendererOptions options;
    options.terrainExposure = 1.5f;
    TerrainStage stage{TerrainStageTasks{}};
    stage.options = &options;
    stage.level = 0.5f;
    stage.levelSum = 0.5;
    stage.levelCount = 1;
    const TerrainFrameLight light = stage.frameLight(sunAt(30));
    // Without the atmosphere: the sun white at 30 degrees gives 0.5, the flat dome 0.25 pi.
    EXPECT_FLOAT_EQ(stage.sunIrradiance, 0.5f);
    EXPECT_NEAR(stage.skyIrradiance, 0.25f * 3.14159265f, 1e-5);
    EXPECT_NEAR(stage.flatIrradiance, 0.5f + 0.25f * 3.14159265f, 1e-5);
    EXPECT_NEAR(light.gain, std::pow(0.5f, 2.2f) / stage.flatIrradiance * 1.5f, 1e-6);
    EXPECT_FALSE(stage.skyFromAtmosphere);
    EXPECT_NEAR(light.sky[0][0], 0.25f * 3.14159265f / 0.2820948f, 1e-4);
    EXPECT_EQ(light.sky[1][0], 0);
    EXPECT_EQ(light.planetRadiusMetres, 6371000);

    // A live atmosphere with a stage environment takes its surface gain and recorded level.
    GroundFrameSky sky = sunAt(30);
    sky.live = true;
    sky.environment = true;
    sky.surfaceGain = 2;
    sky.skyScale = 3;
    sky.skyReady = true;
    sky.sky[0] = {1, 2, 3};
    sky.tableGeneration = 9;
    stage.recordedLevel = 0.8f;
    const TerrainFrameLight live = stage.frameLight(sky);
    EXPECT_TRUE(stage.environmentGain);
    EXPECT_FLOAT_EQ(live.gain, 2 / 3.14159265f);
    EXPECT_EQ(stage.level, 0.8f);
    EXPECT_EQ(stage.levelSteady, 8u);
    EXPECT_TRUE(stage.skyFromAtmosphere);
    EXPECT_EQ(stage.skyGeneration, 9u);
    EXPECT_EQ(live.sky[0][2], 9);
    EXPECT_FLOAT_EQ(stage.skyIrradiance, 2 * 0.2820948f); // before the sky scale
}

TEST(GroundFrameTest, ADrawableGroundGetsItsBlockAndListsAndOtherwiseOnlyEmptiedLists)
{
    RendererOptions options;
    options.terrainMode = TerrainMode::advanced;
    options.terrainRange = 2;
    TerrainStage stage{TerrainStageTasks{}};
    stage.options = &options;
    test::holdDrawableGround(stage);
    test::lookFrom(stage.camera, 128, 300, -500, 0, 0.4f);
    stage.camera.h = 200;
    stage.patches.resize(3);

    stage.prepareFrame(sunAt(40)); // no camera taken this frame: not drawable
    EXPECT_TRUE(stage.patches.empty());
    EXPECT_EQ(stage.constants.tCam[3], 0);

    stage.cameraTaken = true;
    stage.prepareFrame(sunAt(40));
    EXPECT_EQ(stage.h, 200); // no projection stated: the camera's own
    EXPECT_EQ(stage.constants.tCam[3], 0.25f);
    EXPECT_EQ(stage.constants.tProj[0], 200);
    EXPECT_FALSE(stage.patches.empty());
    EXPECT_EQ(stage.casterBits.size(), stage.patches.size());
    EXPECT_TRUE(stage.cascadesOn);
    EXPECT_EQ(stage.constants.tSun[3], 1);
}

TEST(GroundFrameTest, TheTitlesMapIsFollowedAndTheCityPreparedLast)
{
    RendererOptions options;
    options.terrainMode = TerrainMode::advanced;
    options.terrainCity = true;
    TerrainStage stage{TerrainStageTasks{}};
    stage.options = &options;
    test::holdDrawableGround(stage);
    const test::TitleGround& built = test::titleGround();
    *stage.set = built.set;
    *stage.ground = built.ground;
    stage.cameraTaken = true;
    test::lookFrom(stage.camera, 700, 300, -500, 0, 0.4f);
    stage.cityAllowed = stage.cityReady = true;
    stage.city = std::make_unique<CitySet>();
    stage.city->built = true;
    stage.structuresStood = true;
    const uint64_t generation = stage.groundGeneration;

    // A map handed but equal to the folder's changes nothing.
    stage.titleMap = built.set.map;
    stage.titleMapHanded = true;
    stage.prepareFrame(sunAt(40));
    EXPECT_EQ(stage.titleMapRemakes, 0u);
    EXPECT_FALSE(stage.groundRectangles);
    EXPECT_EQ(stage.cityConstants.cCtl[0], 1); // the city frame ran

    stage.titleMap[5] = 2;
    stage.prepareFrame(sunAt(40));
    EXPECT_EQ(stage.titleMapRemakes, 1u);
    EXPECT_EQ(stage.groundGeneration, generation + 1);
    EXPECT_TRUE(stage.groundRectangles);
    EXPECT_EQ(stage.changedCells, (CellBox{5, 0, 1, 1}));
    EXPECT_EQ(stage.ground->cellKinds[5], 2u);

    // A map not handed this frame leaves the ground as it stands.
    stage.titleMapHanded = false;
    stage.titleMap = built.set.map;
    stage.prepareFrame(sunAt(40));
    EXPECT_EQ(stage.titleMapRemakes, 1u);
    EXPECT_EQ(stage.ground->cellKinds[5], 2u);
}

TEST(GroundFrameTest, TheModernModePreparesTheTileFrameInstead)
{
    RendererOptions options;
    options.terrainMode = TerrainMode::modern;
    TerrainStage stage{TerrainStageTasks{}};
    stage.options = &options;
    stage.drawsTileGround = stage.backendReady = stage.asked = stage.depthAvailable = true;
    stage.cameraTaken = true;
    auto tiles = std::make_shared<TileGround>();
    tiles->built = true;
    TileChunk chunk;
    chunk.originX = -50;
    chunk.originZ = 100;
    chunk.extentX = chunk.extentZ = 100;
    chunk.indexCount = 9;
    tiles->chunks = {chunk};
    stage.tiles.tileGround = tiles;
    stage.camera.h = 250;
    stage.camera.position[0] = 7;
    stage.offsetX = 100;
    stage.offsetY = 16;
    stage.repeatOffsets = {{0, 0, 1e6}};
    GroundFrameSky sky = sunAt(40);
    sky.tileFog = {5000, 40, true};
    stage.patches.resize(2);
    stage.prepareFrame(sky);
    EXPECT_TRUE(stage.patches.empty());
    EXPECT_EQ(stage.h, 250);
    ASSERT_EQ(stage.tiles.visibleChunks.size(), 1u);
    EXPECT_EQ(stage.tiles.visibleChunks[0].x, -57);
    EXPECT_EQ(stage.tiles.repeats, 1u);
    EXPECT_EQ(stage.tiles.chunkTriangles, 3u);
    EXPECT_EQ(stage.tiles.view.tileProj, (std::array<float, 4>{250, 260, 136, 5000}));
    EXPECT_EQ(stage.tiles.view.tileReach[0], 40);
    EXPECT_EQ(stage.tiles.view.tileChunk[3], 1);
    EXPECT_EQ(stage.tiles.camera[3], (std::array<float, 4>{7, 0, 0, 0}));
    EXPECT_EQ(stage.tiles.camera[4], (std::array<float, 4>{250, 260, 136, 0}));
}

} // namespace
} // namespace qv
