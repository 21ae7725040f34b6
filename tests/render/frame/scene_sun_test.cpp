#include "render/frame/scene_resolve.h"

#include "console/draw_cmd.h"
#include "render/capture/capture_records.h"
#include "render/capture/scene_capture.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace qv {
namespace {

// A level camera whose lens is H 200 centred at (160, 120).
FrameCamera levelLens()
{
    FrameCamera camera;
    camera.hasRotation = true;
    const float level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(level, level + 9, camera.rotation);
    camera.lensH = 200;
    camera.lensOfx = 160 * 65536;
    camera.lensOfy = 120 * 65536;
    return camera;
}

// A scene under the advanced sky whose capture holds a sun body drawn through that lens,
// its box centred at (x, y).
void sceneWithBody(SceneResolve& scene, const RendererOptions& options, float x, float y)
{
    scene.options = &options;
    scene.cameras = {levelLens()};
    scene.stage.hasSky = true;
    scene.stage.sky.sunAt[0] = 30.0f;
    scene.stage.sky.sunAt[1] = 20.0f;
    scene.stage.frame = 42;
    SunCapture& c = scene.sunTally.capture;
    c.primitives = 2;
    c.box[0] = x - 4.0f;
    c.box[1] = y - 4.0f;
    c.box[2] = x + 4.0f;
    c.box[3] = y + 4.0f;
    c.lensKnown = true;
    c.lensH = 200.0f;
    c.projectionCentre[0] = 160.0f;
    c.projectionCentre[1] = 120.0f;
    c.lensOffset[0] = 160 * 65536;
    c.lensOffset[1] = 120 * 65536;
}

RendererOptions advancedSky()
{
    RendererOptions options;
    options.skyMode = SkyMode::physical;
    return options;
}

TEST(SceneSunTest, TheSunLawGlowsTheEngineSkyOnlyInForceWithADome)
{
    struct Case {
        const char* what;
        SkyMode sky;
        bool engineSkyAsked;
        uint8_t engineSkyOwn;
        size_t corners;
        bool inForce;
        bool takes;
    };
    const Case cases[] = {
        {"in force with a dome", SkyMode::modern, true, 1, 3, true, true},
        {"a dome of two corners", SkyMode::modern, true, 1, 2, true, false},
        {"debug.engine_sky off", SkyMode::modern, false, 1, 3, false, false},
        {"the scene's own sky not the engine's", SkyMode::modern, true, 0, 3, false, false},
        {"the advanced sky", SkyMode::physical, true, 1, 3, false, false},
    };
    for (const Case& c : cases) {
        SceneResolve scene;
        RendererOptions options;
        options.skyMode = c.sky;
        options.engineSky = c.engineSkyAsked;
        scene.caps.engineSky = c.engineSkyOwn;
        scene.modernSky.shape = SkyRecord::Shape::dome;
        scene.modernSky.domeCorners.resize(c.corners);
        const SunLawInputs inputs = scene.sunLawInputs(options);
        EXPECT_EQ(inputs.engineSkyInForce, c.inForce) << c.what;
        ASSERT_EQ(inputs.engineSky, &scene.engineSky) << c.what;
        inputs.engineSky->setGlow(5);
        EXPECT_EQ(scene.engineSky.glowsTaken(), c.takes ? 1u : 0u) << c.what;
        ASSERT_EQ(inputs.drawnFromLaw, &scene.sunDrawnFromLaw) << c.what;
        EXPECT_EQ(inputs.stage, &scene.stage) << c.what;
    }
}

TEST(SceneSunTest, CameraByLens)
{
    SceneResolve scene;
    FrameCamera off = levelLens();
    off.lensH = 256;
    off.lensOfx = int32_t(160.6 * 65536);
    scene.cameras = {off};
    EXPECT_EQ(scene.cameraByLens(256.0f, 160.0f, 120.0f), nullptr);
    scene.cameras[0].lensOfx = 160 * 65536 + 32768;
    EXPECT_EQ(scene.cameraByLens(256.0f, 160.0f, 120.0f), &scene.cameras[0]);
    EXPECT_EQ(scene.cameraByLens(256.5f, 160.0f, 120.0f), nullptr);
    scene.cameras[0].hasRotation = false;
    EXPECT_EQ(scene.cameraByLens(256.0f, 160.0f, 120.0f), nullptr);
}

TEST(SceneSunTest, AuditTexts)
{
    const RendererOptions options = advancedSky();
    struct Case {
        const char* name;
        void (*change)(SceneResolve&);
        const char* text;
    };
    const Case cases[] = {
        {"lands", [](SceneResolve&) {},
         "    sun audit (4b): the record's sun (30.0, +20.0 deg) lands +0.47, -0.06 of the game's pixels from its "
         "body's centre; the body's own direction 0.093 deg from it"},
        {"no pose", [](SceneResolve& s) { s.cameras.clear(); },
         "    sun audit (4b): no pose for the body's projection"},
        {"no elevation", [](SceneResolve& s) { s.stage.sky.sunAt[1] = -1000.0f; },
         "    sun audit (4b): the record does not say its sun's elevation"},
        {"behind", [](SceneResolve& s) { s.stage.sky.sunAt[0] = 180.0f; },
         "    sun audit (4b): the record's sun is behind this frame's camera while the game drew its body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneResolve scene;
        sceneWithBody(scene, options, 275.0f, 36.0f);
        scene.fitSunBody(320, 240, true);
        c.change(scene);
        scene.sunAudit(42);
        EXPECT_EQ(scene.sunTally.auditText, c.text);
        EXPECT_EQ(scene.sunTally.auditFrame, 42u);
    }

    // No audit without the sky record in force.
    SceneResolve scene;
    sceneWithBody(scene, options, 275.0f, 36.0f);
    scene.stage.hasSky = false;
    scene.fitSunBody(320, 240, true);
    scene.sunAudit(42);
    EXPECT_EQ(scene.sunTally.auditText, "");
}

TEST(SceneSunTest, BodyStepReasonsAndChecks)
{
    const RendererOptions options = advancedSky();
    SceneResolve scene;
    sceneWithBody(scene, options, 275.0f, 36.0f);
    scene.fitSunBody(320, 240, false);
    EXPECT_FALSE(scene.stage.sun.drawn) << "nothing runs without the run flag";

    // The record's sun from the last frame is checked against this body.
    const float e = 20.0f / 57.2957795f;
    const float a = 30.0f / 57.2957795f;
    SunTally& t = scene.sunTally;
    t.recordSun[0] = std::sin(a) * std::cos(e);
    t.recordSun[1] = -std::sin(e);
    t.recordSun[2] = std::cos(a) * std::cos(e);
    t.hasRecordSun = true;
    scene.fitSunBody(320, 240, true);
    EXPECT_TRUE(scene.stage.hasSunLight);
    EXPECT_NEAR(t.lastDistance, std::hypot(0.47f, 0.06f), 0.01f);
    EXPECT_EQ(t.checks, 1u);
    EXPECT_EQ(t.largestDistanceFrame, 42u);
    EXPECT_TRUE(scene.stage.sun.worldGiven);
    EXPECT_NEAR(t.lastAngle, 0.093f, 0.001f);
    EXPECT_STREQ(scene.stage.missing(StagePart::sunProfiles),
                 "the body's own sprites could not be fitted, so the console's texels stand");

    // A frame with no body.
    t.capture = SunCapture{};
    scene.fitSunBody(320, 240, true);
    EXPECT_FALSE(scene.stage.hasSunLight);
    EXPECT_STREQ(scene.stage.missing(StagePart::sun), "no sun body was drawn, and none is held");
    EXPECT_STREQ(scene.stage.missing(StagePart::sunProfiles), "no sun body was drawn, so there were no sprites to fit");
    EXPECT_EQ(t.framesWithoutBody, 1u);
}

TEST(SceneSunTest, AFolderStageUnderTheAdvancedSunKeepsTheHeldBody)
{
    RendererOptions options = advancedSky();
    options.sunMode = SunMode::advanced;
    SceneResolve scene;
    sceneWithBody(scene, options, 275.0f, 36.0f);
    SunProfile core;
    core.fit[0] = 1.5f;
    scene.sunTally.capture.coreProfile = &core;
    scene.fitSunBody(320, 240, true);
    ASSERT_TRUE(scene.stage.hasSunCore);
    EXPECT_EQ(scene.stage.sunCore.fit[0], 1.5f);

    scene.stage.source = StageSource::stageFolder;
    scene.sunTally.capture = SunCapture{};
    scene.fitSunBody(320, 240, true);
    EXPECT_TRUE(scene.stage.sun.drawn);
    EXPECT_EQ(scene.stage.sun.centre[0], 275.0f);
    ASSERT_NE(scene.stage.sun.coreProfile, nullptr);
    EXPECT_EQ(scene.stage.sun.coreProfile->fit[0], 1.5f);
    EXPECT_EQ(scene.stage.sun.coreProfile, scene.sunTally.records.find(core)) << "interned once";
    EXPECT_EQ(scene.stage.sun.coronaProfile, nullptr);
}

TEST(SceneSunTest, SkyLayersSayWhenTheFrameDrewNone)
{
    SceneResolve scene;
    scene.skyLayers();
    EXPECT_FALSE(scene.stage.hasSkyElements);
    EXPECT_STREQ(scene.stage.missing(StagePart::skyElements), "this frame drew no stars, no bank and no cloud layer");
    scene.skyCapture.stars.push_back({1.0f, 2.0f, 1.0f, 1.0f, 1.0f});
    scene.skyLayers();
    EXPECT_TRUE(scene.stage.hasSkyElements);
    EXPECT_EQ(scene.stage.skyElements.starCount, 1u);
}

// The first of the body's draws whose link reaches a kept frame's record with a lens gives
// the frame's projection: its lens, its projection centre with the draw's offset and the
// geometry unit's offset; every draw is counted.
TEST(SceneSunTest, ASunBodyTakesTheProjectionOfItsFirstLinkedBody)
{
    auto capture = std::make_unique<SceneCapture>();
    CaptureFrame& frame = capture->frames[1];
    CaptureTransform t;
    t.rotation[0] = t.rotation[4] = t.rotation[8] = 4096;
    t.translation[2] = 4000;
    t.h = 0;
    t.ofx = 160 << 16;
    t.ofy = 120 << 16;
    t.state = 1;
    frame.transforms.push_back(t);
    t.h = 300;
    t.ofx = 170 << 16;
    frame.transforms.push_back(t);
    t.h = 500;
    frame.transforms.push_back(t);
    for (uint32_t i = 0; i < 3; ++i) {
        CaptureVertex v;
        v.transform = i;
        frame.vertices.push_back(v);
    }
    auto scene = std::make_unique<SceneResolve>();
    const SunDrawTally& tally = scene->sunDraws;
    DrawCmd body;
    body.kind = DrawCmd::quad;
    body.vertexCount = 4;
    body.offsetY = 8;
    CaptureLink link;
    // The links are read one frame behind the kept frames, as the builder reads them: the
    // records of the frame at depth 1 are located at depth 0.
    link.chosen[0] = locate(0, 0); // a lens of 0 gives no projection
    scene->noteSunBody(*capture, &link, body);
    EXPECT_EQ(tally.hasProjection, 0);
    link.chosen[0] = locate(0, 7); // not a record
    scene->noteSunBody(*capture, &link, body);
    EXPECT_EQ(tally.hasProjection, 0);
    link.chosen[0] = locate(0, 1);
    scene->noteSunBody(*capture, &link, body);
    link.chosen[0] = locate(0, 2);
    scene->noteSunBody(*capture, &link, body);
    scene->noteSunBody(*capture, nullptr, body);
    EXPECT_EQ(tally.hasProjection, 1);
    EXPECT_FLOAT_EQ(tally.lens, 300.0f);
    EXPECT_FLOAT_EQ(tally.centre[0], 170.0f);
    EXPECT_FLOAT_EQ(tally.centre[1], 128.0f);
    EXPECT_FLOAT_EQ(tally.gteOffset[0], 170.0f);
    EXPECT_FLOAT_EQ(tally.gteOffset[1], 120.0f);
    EXPECT_EQ(tally.sunBodyDraws, 5u);

    // The oldest kept frame cannot be read through a link.
    auto oldestScene = std::make_unique<SceneResolve>();
    const SunDrawTally& oldest = oldestScene->sunDraws;
    capture->frames[3] = capture->frames[1];
    link.chosen[0] = locate(3, 1);
    oldestScene->noteSunBody(*capture, &link, body);
    EXPECT_EQ(oldest.hasProjection, 0);
    EXPECT_EQ(oldest.sunBodyDraws, 1u);
}

} // namespace
} // namespace qv
