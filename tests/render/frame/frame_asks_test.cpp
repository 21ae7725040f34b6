// The frame's asks to the title and the stage folders, and the frame's cameras, through the
// frame builder: a fake title, folders held in memory, and a captured frame drawn through
// a known camera with two objects of their own rotation.
#include "console/gpu.h"
#include "core/hud_state.h"
#include "core/sky_record.h"
#include "core/title_frame_answers.h"
#include "core/title_memory.h"
#include "core/title_module.h"
#include "cpu/bus.h"
#include "render/capture/scene_capture.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/frame_models.h"
#include "render/frame/recording_backend.h"
#include "render/frame/scene_resolve.h"
#include "render/frame/world_frames.h"
#include "render/frame_input.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace qv {
namespace {

// A title that answers what it is told to.
class AnsweringTitle : public TitleModule {
public:
    bool worldStage(const Bus&, std::string& folder) override
    {
        folder = world;
        return !world.empty();
    }
    bool hazeColour(const Bus&, uint8_t& r, uint8_t& g, uint8_t& b) override
    {
        r = 10, g = 20, b = 30;
        return answers;
    }
    bool fogBand(TitleFogBand& band) override
    {
        band.start = 100.0f;
        band.end = 900.0f;
        band.curve = 2.0f;
        band.radial = band.metricStated = true;
        band.reach = 1200.0f;
        return answers;
    }
    bool groundFor(const Bus&, GroundAnswer& out) override
    {
        out = {"hills", "ground/hills", 77, {}, {}};
        return answers;
    }
    bool hudReplaced(const TitleMemory&, const std::vector<DrawCmd>&, const std::vector<uint8_t>*,
                     HudRead& read) override
    {
        read.state.assign(8, uint8_t(++reads));
        read.marks = hudMarks;
        read.reason = hudReason;
        return hudReason.empty();
    }
    bool ownsHudRecord(const uint8_t*, std::size_t size) const override { return size == 8 && !refuseHud; }
    int partOfDraw(const DrawCmd&) override { return drawPart; }
    bool skyDome(uint32_t, const Bus&, SkyRecord& out) override
    {
        if (!statesSky)
            return false;
        out = SkyRecord{};
        out.sunAt[0] = 0.0f;
        out.sunAt[1] = 20.0f;
        return true;
    }

    std::string world;
    bool answers = true;
    std::string hudReason;
    std::vector<uint8_t> hudMarks;
    bool refuseHud = false;
    uint8_t reads = 0;
    int drawPart = 0;
    bool statesSky = false;
};

// The stage folders as records held in memory.
class HeldFolders : public StageFolderSource {
public:
    std::shared_ptr<const StageFrame> stageOf(const std::string& folder, std::string& reason) override
    {
        ++asked;
        const auto it = held.find(folder);
        if (it != held.end())
            return it->second;
        reason = "there is no folder " + folder;
        return nullptr;
    }
    std::map<std::string, std::shared_ptr<StageFrame>> held;
    int asked = 0;
};

constexpr int16_t cameraRotation[9] = {4096, 0, 0, 0, 4006, -852, 0, 852, 4006};

CaptureTransform transformOf(const int16_t* rotation, int32_t object = -1)
{
    CaptureTransform t;
    std::copy(rotation, rotation + 9, t.rotation);
    t.translation[2] = 1000;
    t.h = 256;
    t.ofx = 160 << 16;
    t.ofy = 120 << 16;
    t.object = object;
    return t;
}

// A kept frame (depth 1) of three camera transforms, the last carrying the title's camera,
// and two objects turned their own ways; a linked quad drawn through the first camera
// transform in the drawing area (0, 8)-(319, 231); a depth cue of known law.
struct CapturedScene {
    CapturedScene()
    {
        CaptureFrame& frame = capture->frames[1];
        for (int i = 0; i < 3; ++i)
            frame.transforms.push_back(transformOf(cameraRotation));
        CaptureTransform& titled = frame.transforms[2];
        for (int k = 0; k < 9; ++k)
            titled.titleRotation[k] = float(cameraRotation[k]) / 4096.0f;
        titled.hasTitleRotation = 1;
        const float position[3] = {50.0f, -110.0f, -260.0f};
        std::copy(position, position + 3, titled.titlePosition);
        titled.hasTitlePosition = 1;
        titled.titleUsable = 1;
        const int16_t car[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
        const int16_t other[9] = {0, 0, 4096, 0, 4096, 0, -4096, 0, 0};
        frame.transforms.push_back(transformOf(car, 0));
        frame.transforms.push_back(transformOf(other, 1));
        for (uint32_t t = 0; t < 5; ++t)
            for (int n = 0; n < 4; ++n) {
                CaptureVertex v;
                v.transform = t;
                v.x = int16_t(10 * n);
                v.sz = 1000;
                frame.vertices.push_back(v);
            }
        DepthCue& law = frame.cueHistory.setups[0];
        law.dqa = 800;
        law.dqb = 0x400000;
        law.h = 256;
        law.uses = law.agree = 40;

        DrawCmd quad;
        quad.kind = DrawCmd::quad;
        quad.vertexCount = 4;
        quad.areaX1 = 0, quad.areaY1 = 8, quad.areaX2 = 319, quad.areaY2 = 231;
        for (int i = 0; i < 4; ++i)
            quad.vertices[i] = {100 + 10 * (i & 1), 100 + 10 * (i >> 1), 128, 128, 128, 0, 0};
        gpu->publishedDraws.push_back(quad);
        CaptureLink link;
        link.linked = 1;
        link.count = 4;
        for (uint32_t i = 0; i < 4; ++i)
            link.chosen[i] = locate(0, i);
        capture->lastLinks.push_back(link);

        capture->bus = &bus;
        options.fog = true;
        options.depth = true;
        options.skyMode = SkyMode::physical;
        options.terrainMode = TerrainMode::modern;
        options.hudMode = LayerMode::modern;
        scene->options = &options;
        scene->title = &title;
        scene->folders = &folders;
        scene->caps.maxModels = 127;
        scene->hud.settings = &options;
        scene->hud.title = &title;
        scene->hud.overlayAble = true;
        scene->hud.overlayStarted = true;
        input.gpu = gpu.get();
        input.capture = capture.get();
        input.ram = ram.data();
    }

    // The console frame built, the display showing the buffer at displayY.
    void build(uint64_t frame = 1, int32_t displayY = 0)
    {
        input.frame = frame;
        builder.build(input, {0, displayY, 320, 240, 0}, frame, *scene, options, nullptr, backend);
    }

    Bus bus;
    std::vector<uint8_t> ram = std::vector<uint8_t>(Bus::ramSize);
    AnsweringTitle title;
    HeldFolders folders;
    RendererOptions options;
    std::unique_ptr<Gpu> gpu = std::make_unique<Gpu>();
    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
    std::unique_ptr<SceneResolve> scene = std::make_unique<SceneResolve>();
    test::RecordingBackend backend;
    FrameInput input;
    ConsoleFrameBuilder builder;
};

TEST(FrameAsksTest, ACapturedFrameGivesItsCamerasViewportAndFog)
{
    CapturedScene s;
    s.build();
    const SceneResolve& scene = *s.scene;

    EXPECT_EQ(scene.captureDepth, 1u);
    ASSERT_EQ(scene.passCameras.size(), 1u);
    const PassCamera& camera = scene.passCameras[0];
    EXPECT_TRUE(camera.valid);
    EXPECT_EQ(camera.votes, 3u);
    EXPECT_EQ(camera.runnerUp, 1u);
    EXPECT_EQ(camera.transforms, 5u);
    EXPECT_EQ(camera.distinctRotations, 3u);
    EXPECT_EQ(camera.vertexUses, 20u);
    EXPECT_EQ(camera.passCount, 1u);
    EXPECT_TRUE(camera.cameraMark);
    EXPECT_TRUE(camera.hasPosition);
    EXPECT_EQ(camera.position[2], -260.0f);
    EXPECT_FLOAT_EQ(camera.rotation[4], 4006.0f / 4096.0f);
    EXPECT_FLOAT_EQ(camera.rotation[7], 852.0f / 4096.0f);
    EXPECT_EQ(scene.world.cameras.size(), 1u);
    EXPECT_EQ(scene.world.captureDepth, 1u);
    EXPECT_EQ(scene.world.cameraText, "");
    EXPECT_TRUE(scene.atmosphere.hasCamera == false) << "no sky record was named";

    const WorldViewport& view = scene.worldViewport;
    EXPECT_TRUE(view.valid);
    EXPECT_EQ(view.lens, 256.0f);
    EXPECT_FLOAT_EQ(view.scale, 1.0f);
    EXPECT_EQ(view.centreX, 160.0f);
    EXPECT_EQ(view.centreY, 112.0f);
    EXPECT_EQ(view.width, 319);
    EXPECT_EQ(view.height, 223);
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 8);
    EXPECT_EQ(scene.linkedDraws, std::vector<uint8_t>{1});
    EXPECT_EQ(scene.drawsObject, std::vector<uint8_t>{0});
    EXPECT_EQ(scene.modelReason, nullptr);

    // The depth cue: DQA 800, DQB 0x400000, H 256 give the console's own ramp.
    EXPECT_TRUE(scene.stage.hasRamp);
    EXPECT_EQ(scene.stage.rampShare, 1.0);
    EXPECT_EQ(scene.stage.rampDistinct, 1u);
    EXPECT_EQ(scene.fog.cue.depthAt(4096), 1067);
    const auto constants = scene.fog.shaderConstants();
    EXPECT_EQ(constants[0], 800.0f);
    EXPECT_EQ(constants[1], 0.25f);
    EXPECT_EQ(constants[2], 0.0f);
    EXPECT_EQ(constants[3], 1.0f);

    // The title's answers in the stage record.
    EXPECT_TRUE(scene.stage.hasHaze);
    EXPECT_EQ(scene.stage.haze[2], 30);
    EXPECT_TRUE(scene.stage.hasFogBand);
    EXPECT_EQ(scene.stage.fogBand.end, 900.0f);
    EXPECT_EQ(scene.stage.groundReach, 1200.0f);
    EXPECT_TRUE(scene.stage.display.present);
    EXPECT_TRUE(scene.stage.hasTerrain);
    EXPECT_EQ(scene.stage.terrainName, "hills");
    EXPECT_EQ(scene.stage.missing(StagePart::ground), std::string());
}

// A frame whose one draw the title calls its sun's body, under a title's sky record that
// says where its sun is: the body's draws are the capture its sun is fitted from, drawn
// through the frame's one lens, and the record's sun is audited against it.
TEST(FrameAsksTest, TheSunsBodyIsFittedFromTheFramesDrawsAndTheRecordsSunAuditedAgainstIt)
{
    CapturedScene s;
    s.title.drawPart = 1; // sun_body
    s.title.statesSky = true;
    s.build(7);
    const SceneResolve& scene = *s.scene;
    ASSERT_TRUE(scene.stage.hasSky);
    ASSERT_TRUE(scene.stage.hasSunLight) << scene.stage.missing(StagePart::sun);
    const SunLight& sun = scene.stage.sun;
    EXPECT_TRUE(sun.drawn);
    EXPECT_TRUE(sun.lensKnown);
    EXPECT_EQ(sun.primitives, 1u);
    EXPECT_FLOAT_EQ(sun.centre[0], 105.0f);
    EXPECT_FLOAT_EQ(sun.centre[1], 105.0f);
    EXPECT_GT(sun.power, 0.0f);
    EXPECT_TRUE(sun.worldGiven) << "turned into the world through the frame's camera of its lens";
    EXPECT_EQ(scene.sunTally.auditFrame, 7u);
    EXPECT_EQ(scene.sunTally.auditText.rfind("    sun audit (4b): the record's sun (0.0, +20.0 deg) lands ", 0), 0u)
        << scene.sunTally.auditText;
}

// A game frame standing on the title's world folder: under the advanced sun its sun is the
// folder's, held as the last body, whatever the frame drew; under another sun it is the
// frame's own body, which it drew none of. Either way the frame's cameras are the camera
// fit's, looked up by their lens.
TEST(FrameAsksTest, UnderTheAdvancedSunTheWorldFoldersSunIsTheFrames)
{
    struct Case {
        SunMode sun;
        bool folderSun;
        const char* why;
    };
    const Case cases[] = {
        {SunMode::advanced, true, ""},
        {SunMode::modern, false, "no sun body was drawn, and none is held"},
    };
    for (const Case& c : cases) {
        CapturedScene s;
        s.options.sunMode = c.sun;
        s.title.world = "harbour";
        auto folder = std::make_shared<StageFrame>();
        folder->environment.present = true;
        folder->hasSky = true;
        folder->hasSunLight = true;
        const float world[3] = {0.0f, -0.5f, 0.866f};
        std::copy(world, world + 3, folder->sun.world);
        folder->sun.worldGiven = true;
        folder->sun.power = 0.25f;
        folder->sun.angle[0] = folder->sun.angle[1] = 0.01f;
        s.folders.held["harbour"] = folder;
        s.build();
        const SceneResolve& scene = *s.scene;
        ASSERT_TRUE(scene.titleWorld);
        EXPECT_EQ(scene.stage.source, StageSource::gameFrame) << "the record is the frame's, taken from the folder";
        EXPECT_EQ(scene.stage.hasSunLight, c.folderSun);
        EXPECT_EQ(scene.stage.sun.power, c.folderSun ? 0.25f : 0.0f);
        EXPECT_EQ(scene.stage.sun.worldGiven, c.folderSun);
        EXPECT_EQ(std::string(scene.stage.missing(StagePart::sun) ? scene.stage.missing(StagePart::sun) : ""), c.why);
        ASSERT_FALSE(scene.cameras.empty());
        EXPECT_EQ(scene.cameraByLens(256.0f, 160.0f, 120.0f), &scene.cameras.front());
        EXPECT_TRUE(scene.cameras.front().hasPosition);
    }
}

TEST(FrameAsksTest, TheTitlesWorldFolder)
{
    CapturedScene s;
    s.title.world = "harbour";
    auto folder = std::make_shared<StageFrame>();
    folder->environment.present = true;
    folder->hasSky = true;
    folder->terrainName = "harbour ground";
    folder->hasTerrain = true;
    folder->scenery.emplace_back();
    folder->missing(StagePart::sun) = "kept from the folder";
    folder->cameras.emplace_back();
    s.folders.held["harbour"] = folder;
    s.build();
    const SceneResolve& scene = *s.scene;
    EXPECT_TRUE(scene.titleWorld);
    EXPECT_TRUE(scene.ownModels);
    EXPECT_FALSE(scene.noGroundFolder);
    EXPECT_EQ(scene.stage.terrainName, "harbour ground");
    EXPECT_TRUE(scene.stage.cameras.empty());
    // Not the folder's note but the frame's own: under a sun that is not the advanced one the
    // body is the frame's, which drew none.
    EXPECT_STREQ(scene.stage.missing(StagePart::sun), "no sun body was drawn, and none is held");
    EXPECT_EQ(scene.folderLookup.name, "harbour");

    // A folder without its sky record is not the world's: the stage record stays the frame's.
    folder->hasSky = false;
    folder->lights.emplace_back().reach = 5.0f;
    folder->lampBeam.assign(StageFrame::lampBeamRows * StageFrame::lampBeamColumns * StageFrame::lampKinds, 0.25f);
    folder->lampBeamTilt = 10.0f;
    folder->lampTables.resize(1);
    s.scene->folderLookup = {};
    s.build(2);
    EXPECT_FALSE(s.scene->titleWorld);
    EXPECT_TRUE(s.scene->folderGround) << "its ground is still taken with modern.terrain";
    EXPECT_EQ(s.scene->stage.terrainName, "harbour ground");
    // Its scenery's lights come with the beam table and the measured tables they point into.
    EXPECT_EQ(s.scene->stage.lights.size(), 1u);
    EXPECT_EQ(s.scene->stage.lampBeam, folder->lampBeam);
    EXPECT_EQ(s.scene->stage.lampBeamTilt, 10.0f);
    EXPECT_EQ(s.scene->stage.lampTables.size(), 1u);

    // A folder that cannot be read leaves its reason and is asked again next frame.
    s.title.world = "nowhere";
    const int asked = s.folders.asked;
    s.build(3);
    EXPECT_EQ(s.scene->folderLookup.reason, "there is no folder nowhere");
    s.build(4);
    EXPECT_GT(s.folders.asked, asked + 1);
}

TEST(FrameAsksTest, EveryMissingAnswerSaysWhy)
{
    const struct {
        const char* name;
        bool title, answers, capture, display, advancedSky, terrainAsked;
        StagePart part;
        const char* reason;
    } cases[] = {
        {"no title, haze", false, false, true, true, true, true, StagePart::hazeColour,
         "no title module to name a haze colour"},
        {"a mute title, haze", true, false, true, true, true, true, StagePart::hazeColour,
         "the title named no haze colour this frame"},
        {"no title, fog band", false, false, true, true, true, true, StagePart::fogBand,
         "no title module to suggest a band"},
        {"a mute title, fog band", true, false, true, true, true, true, StagePart::fogBand,
         "the title suggests no band for its fog"},
        {"no display", true, true, true, false, true, true, StagePart::display, "the host stated no display rectangle"},
        {"no cue", true, true, false, true, true, true, StagePart::ramp,
         "no frame in the capture's history programmed a complete depth cue"},
        {"sky not advanced", true, true, true, true, false, true, StagePart::skyRecord,
         "modern.sky is not advanced, so no record was asked for"},
        {"a mute title, sky", true, false, true, true, true, true, StagePart::skyRecord,
         "the title named no sky record this frame"},
        {"no title, sky", false, false, true, true, true, true, StagePart::skyRecord,
         "no title module to name a sky record"},
        {"terrain not asked", true, true, true, true, true, false, StagePart::ground,
         "modern.terrain is console or off, so no ground was asked for"},
        {"a mute title, ground", true, false, true, true, true, true, StagePart::ground,
         "the title named no ground this frame"},
        {"no title, ground", false, false, true, true, true, true, StagePart::ground,
         "no title module to name a ground"},
    };
    for (const auto& c : cases) {
        CapturedScene s;
        s.title.answers = c.answers;
        if (!c.title)
            s.scene->title = nullptr;
        if (!c.capture)
            s.input.capture = nullptr;
        s.options.skyMode = c.advancedSky ? SkyMode::physical : SkyMode::modern;
        s.options.terrainMode = c.terrainAsked ? TerrainMode::modern : TerrainMode::game;
        s.input.frame = 1;
        s.builder.build(s.input, {0, 0, c.display ? 320 : 0, 240, 0}, 1, *s.scene, s.options, nullptr, s.backend);
        const char* why = s.scene->stage.missing(c.part);
        ASSERT_NE(why, nullptr) << c.name;
        EXPECT_STREQ(why, c.reason) << c.name;
    }
}

TEST(FrameAsksTest, GroundReasonsInTheirOrder)
{
    const struct {
        const char* name;
        bool holdsNoGround, noGroundFolder, worldViewWithoutFolder;
        std::string held;
        const char* reason;
    } cases[] = {
        {"the title's worlds hold none", true, false, false, "", "this title's worlds hold no ground"},
        {"the folder says none", false, true, false, "",
         "the stage folder says this world has no ground (`terrain none`)"},
        {"a world view with no folder", false, false, true, "",
         "the title's world view, and no stage folder for this world: no ground of a folder's, and none held from an "
         "earlier one"},
        {"one held from before", false, false, false, "hills",
         "the title named no ground this frame; the one it last named is held, and drawn"},
    };
    for (const auto& c : cases) {
        auto resolve = std::make_unique<SceneResolve>();
        SceneResolve& scene = *resolve;
        RendererOptions options;
        options.terrainMode = TerrainMode::advanced;
        AnsweringTitle title;
        title.answers = false;
        Bus bus;
        scene.options = &options;
        scene.title = &title;
        scene.bus = &bus;
        scene.ground.titleHoldsNoGround = c.holdsNoGround;
        scene.noGroundFolder = c.noGroundFolder;
        scene.worldViewWithoutFolder = c.worldViewWithoutFolder;
        scene.ground.heldName = c.held;
        scene.askGround(true);
        EXPECT_STREQ(scene.stage.missing(StagePart::ground), c.reason) << c.name;
    }
}

// The ground the frame asks for reaches the terrain stage once a frame: named, with whether
// the backend draws its structures, held while the title names none, dropped where the world
// has no ground of its own.
TEST(FrameAsksTest, TheGroundAskedForReachesTheTerrainStage)
{
    SceneResolve scene;
    int builds = 0;
    std::string built;
    scene.terrain = std::make_unique<TerrainStage>(
        TerrainStageTasks{nullptr,
                          [&](const std::string& folder, const std::string& bakeName, const TileBuildParams&,
                              TileGround& tiles, const std::atomic<bool>*, std::string&, std::string&) {
                              ++builds;
                              built = folder + " as " + bakeName;
                              tiles.built = true;
                              return true;
                          },
                          nullptr});
    RendererOptions options;
    options.terrainMode = TerrainMode::modern;
    AnsweringTitle title;
    Bus bus;
    scene.options = scene.terrain->options = &options;
    scene.terrain->drawsTileGround = true;
    scene.terrain->backendReady = true;
    scene.title = &title;
    scene.bus = &bus;
    TerrainStage& terrain = *scene.terrain;

    scene.askGround(true);
    EXPECT_TRUE(terrain.asked);
    EXPECT_TRUE(terrain.depthAvailable);
    EXPECT_EQ(terrain.ask.folder, "ground/hills");
    EXPECT_EQ(terrain.ask.bakeName, "hills");
    EXPECT_EQ(terrain.ask.id, 77u);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(built, "ground/hills as hills");
    EXPECT_EQ(terrain.tiles.generation, 1u);

    // Whether the backend draws the folder's structures, as its caps say, goes with the ask.
    EXPECT_FALSE(terrain.backendDrawsStructures);
    scene.caps.structures = 1;
    scene.askGround(true);
    EXPECT_TRUE(terrain.backendDrawsStructures);

    // The same ask builds nothing more; a frame naming none holds the last one.
    scene.askGround(false);
    title.answers = false;
    scene.askGround(true);
    EXPECT_TRUE(terrain.asked);
    EXPECT_EQ(builds, 1);

    // A world view with no stage folder drops it.
    scene.worldViewWithoutFolder = true;
    scene.askGround(true);
    EXPECT_FALSE(terrain.asked);
    EXPECT_FALSE(terrain.worldHasNoGround);
    EXPECT_STREQ(terrain.whyNotDrawn(), "the title has named no ground");

    // A title whose worlds hold no ground, or a folder that says so, is a world without one.
    scene.worldViewWithoutFolder = false;
    title.answers = true;
    scene.ground.titleHoldsNoGround = true;
    scene.askGround(true);
    EXPECT_TRUE(terrain.worldHasNoGround);
    EXPECT_FALSE(terrain.asked);
    EXPECT_STREQ(terrain.whyNotDrawn(), "this world holds no ground");
    scene.ground.titleHoldsNoGround = false;
    scene.noGroundFolder = true;
    scene.askGround(true);
    EXPECT_TRUE(terrain.worldHasNoGround);
    scene.noGroundFolder = false;
    scene.askGround(true);
    EXPECT_FALSE(terrain.worldHasNoGround);
    EXPECT_TRUE(terrain.asked);
    EXPECT_EQ(builds, 1);
}

TEST(FrameAsksTest, CameraAndModelTexts)
{
    {
        // A frame whose one quad no camera placed drew that quad: it has no camera, and is
        // not said to have drawn nothing.
        CapturedScene s;
        s.capture->lastLinks.clear();
        s.build();
        EXPECT_EQ(s.scene->captureDepth, 4u);
        EXPECT_TRUE(s.scene->passCameras.empty());
        EXPECT_EQ(s.scene->world.cameraText, "this frame drew nothing through a camera, so it has no camera");
    }
    {
        CapturedScene s;
        s.capture->frames[1].transforms.resize(2);
        s.capture->frames[1].transforms[1] = transformOf(cameraRotation);
        s.build();
        EXPECT_EQ(s.scene->world.cameraText, "no pass of this frame yielded a pose");
        EXPECT_STREQ(s.scene->modelReason, "the frame's depth has no camera to project a model by");
    }
    const struct {
        const char* name;
        uint32_t maxModels;
        bool depth;
        const char* reason;
    } models[] = {
        {"no models", 0, true, "this backend draws no models (SceneResolve::Caps::maxModels)"},
        {"depth off", 127, false, "modern.depth is off: a model is drawn into the scene's depth"},
    };
    for (const auto& c : models) {
        CapturedScene s;
        s.scene->caps.maxModels = c.maxModels;
        s.options.depth = c.depth;
        s.build();
        EXPECT_STREQ(s.scene->modelReason, c.reason) << c.name;
    }
    {
        // A world with models of its own but no positioned camera: the scenery is not placed.
        CapturedScene s;
        s.title.world = "harbour";
        auto folder = std::make_shared<StageFrame>();
        folder->environment.present = folder->hasSky = true;
        folder->scenery.emplace_back();
        s.folders.held["harbour"] = folder;
        s.capture->frames[1].transforms[2].hasTitlePosition = 0;
        s.build();
        EXPECT_EQ(s.scene->sceneryMissed, 1u);
        EXPECT_EQ(s.scene->sceneryMiss, "no camera of the frame has a position");
    }
}

// The modern sky's camera: the first camera of the frame turns it; without a position of
// its own it stands where the positioned camera the depth is drawn from stands.
TEST(FrameAsksTest, TheSkyCameraTakesTheDepthCamerasPositionWhenItsOwnHasNone)
{
    const float titled[3] = {50.0f, -110.0f, -260.0f};
    const float other[3] = {-7.0f, -30.0f, 12.0f};
    const struct {
        const char* name;
        bool ownPosition;
        bool secondPass;
        bool valid;
        const char* text;
        const float* position;
    } cases[] = {
        {"its own", true, false, true, "the title's camera", titled},
        {"the depth camera's", false, true, true, "the title's rotation, the depth camera's position", other},
        {"none", false, false, false, "no camera with a rotation and a position this frame", nullptr},
    };
    for (const auto& c : cases) {
        CapturedScene s;
        s.options.skyMode = SkyMode::modern;
        s.options.engineSky = true;
        s.scene->caps.engineSky = 1;
        CaptureFrame& frame = s.capture->frames[1];
        frame.transforms[2].hasTitlePosition = c.ownPosition ? 1 : 0;
        if (c.secondPass) {
            // A second pass, through fewer vertices, whose camera the title placed.
            for (int i = 0; i < 3; ++i) {
                CaptureTransform t = transformOf(cameraRotation);
                t.h = 200;
                for (int k = 0; k < 9; ++k)
                    t.titleRotation[k] = float(cameraRotation[k]) / 4096.0f;
                t.hasTitleRotation = t.titleUsable = 1;
                std::copy(other, other + 3, t.titlePosition);
                t.hasTitlePosition = 1;
                frame.transforms.push_back(t);
            }
            CaptureVertex v;
            v.transform = uint32_t(frame.transforms.size() - 1);
            v.sz = 1000;
            frame.vertices.push_back(v);
        }
        s.build();
        ASSERT_FALSE(s.scene->passCameras.empty()) << c.name;
        EXPECT_EQ(s.scene->passCameras.front().lensH, 256u) << c.name;
        const SkyCameraView& view = s.scene->skyFit.view;
        EXPECT_EQ(view.valid, c.valid) << c.name;
        EXPECT_STREQ(view.text, c.text) << c.name;
        if (!c.position)
            continue;
        for (int k = 0; k < 9; ++k)
            EXPECT_FLOAT_EQ(view.rotation[k], s.scene->passCameras.front().rotation[k]) << c.name;
        for (int a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(view.position[a], c.position[a]) << c.name;
    }
}

TEST(FrameAsksTest, TheTitlesRebuiltCamera)
{
    const struct {
        const char* name;
        bool asked, rebuilt;
        std::string reason;
        bool positioned;
        const char* refusal;
    } cases[] = {
        {"not asked", false, false, "", true,
         "the title was not asked this frame: a trace replay carries no state to rebuild from"},
        {"asked, not rebuilt", true, false, "", true, "the title does not rebuild its camera"},
        {"asked, its own reason", true, false, "the car is off the course", true, "the car is off the course"},
        {"no positioned camera", true, true, "", false,
         "the frame has no world camera with a position to draw through"},
        {"rebuilt", true, true, "", true, ""},
    };
    for (const auto& c : cases) {
        CapturedScene s;
        s.options.modernMotion = true;
        RebuiltCamera& rebuilt = s.capture->frames[1].rebuiltCamera;
        rebuilt.asked = c.asked;
        rebuilt.rebuilt = c.rebuilt;
        rebuilt.reason = c.reason;
        const float turned[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
        std::copy(turned, turned + 9, rebuilt.rotation);
        rebuilt.position[0] = 60.0f;
        rebuilt.corrections[1] = -3.0f;
        if (!c.positioned)
            s.capture->frames[1].transforms[2].hasTitlePosition = 0;
        s.build();
        const SceneResolve& scene = *s.scene;
        EXPECT_EQ(scene.titleCameras.refusal, c.refusal) << c.name;
        EXPECT_EQ(scene.passOverride.on, *c.refusal == 0) << c.name;
        if (*c.refusal != 0)
            continue;
        EXPECT_EQ(scene.titleCameras.rebuilt, 1u);
        EXPECT_EQ(scene.titleCameras.largestCorrection, 3.0f);
        EXPECT_EQ(scene.passCameras[0].position[0], 60.0f);
        // Element (i, j) is the rebuilt row i against the old row j; the translation the
        // rebuilt rows against the move from the new position to the old.
        EXPECT_FLOAT_EQ(scene.passOverride.rotation[2], -4006.0f / 4096.0f);
        EXPECT_FLOAT_EQ(scene.passOverride.translation[2], -10.0f);
        EXPECT_EQ(scene.passOverride.lensH, 256.0f);
    }
}

// Each read of the title's HUD is stamped with the vblank of the console frame it was read
// on, and the pictures made between console frames move the drawing of a read toward the next
// by the vblanks that passed, over the reads' gap.
TEST(FrameAsksTest, TheHudsReadsCarryTheirVblankAndTheDrawingMovesTowardTheNextRead)
{
    CapturedScene s;
    s.options.hudSmooth = true;
    s.build(2);
    s.build(4);
    HudStage& hud = s.scene->hud;
    ASSERT_EQ(hud.reads.size(), 2u);
    EXPECT_EQ(hud.reads[0].vsync, 4u);
    EXPECT_EQ(hud.reads[1].vsync, 2u);
    EXPECT_EQ(hud.now, 4u);
    EXPECT_EQ(hud.report().substr(0, 39), "hud state read at vsync 4 (now 4), 0 re");

    // The older read drawn toward the newer, two vblanks later.
    s.input.inBetween = true;
    s.input.gpu = nullptr;
    s.input.capture = nullptr;
    const struct {
        uint64_t now;
        float amount;
    } steps[] = {{4, 0.0f}, {5, 0.5f}, {6, 1.0f}, {9, 1.0f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.now);
        if (step.now != 4)
            s.build(step.now);
        EXPECT_EQ(hud.now, step.now);
        ASSERT_EQ(hud.reads.size(), 2u) << "no read between console frames";
        HudDrawAsk ask;
        hud.frameSlot(ask, 1);
        EXPECT_EQ(ask.record, hud.reads[1].record.data());
        EXPECT_EQ(ask.next, hud.reads[0].record.data());
        EXPECT_FLOAT_EQ(ask.amount, step.amount);
        EXPECT_EQ(hud.towardVsync, 4u);
    }
}

// A title at half the vblank rate that draws each frame off display and shows it on the
// next: the HUD over a present is the read of the console frame whose picture the display
// shows, as the frame ledger traces it, and between console frames it moves toward the
// newer read. Drawn by the newest read, the HUD would run a frame ahead of the picture.
TEST(FrameAsksTest, TheHudDrawnIsTheReadOfThePictureOnDisplayAndMovesTowardTheNext)
{
    CapturedScene s;
    s.options.hudSmooth = true;
    HudStage& hud = s.scene->hud;
    test::RecordingTargets targets;
    // The console frame built and its picture drawn into one buffer, the other on display.
    const auto consoleFrame = [&](uint64_t frame, const LedgerRect& drawn, const LedgerRect& shown) {
        s.input.inBetween = false;
        s.input.gpu = s.gpu.get();
        s.input.capture = s.capture.get();
        s.build(frame, shown.y0);
        PictureInput picture = test::worldFrame(drawn);
        picture.displayRect = shown;
        picture.hostFrame = frame;
        static_cast<void>(s.scene->preparePicture(picture, targets));
    };
    // A present between console frames.
    const auto between = [&](uint64_t now) {
        s.input.inBetween = true;
        s.input.gpu = nullptr;
        s.input.capture = nullptr;
        s.build(now);
    };
    const auto present = [&] {
        HudShapeList shapes;
        HudMesh mesh;
        HudDrawResult result;
        static_cast<void>(hud.prepare({240, 0, 480, 0, 640, 480}, 640, shapes, mesh, result, false));
    };

    consoleFrame(2, test::kBufferA, test::kBufferB);
    present();
    EXPECT_FALSE(hud.matched) << "nothing of the frame's own is on display yet";
    consoleFrame(4, test::kBufferB, test::kBufferA);
    present();
    EXPECT_TRUE(hud.matched);
    EXPECT_EQ(hud.reads[hud.readsBackUsed].frame, 2u);

    consoleFrame(6, test::kBufferA, test::kBufferB);
    const uint64_t shown = hud.displayedPicture;
    ASSERT_NE(shown, 0u);
    EXPECT_EQ(shown, s.scene->ledger.pictures.idFor(test::kBufferB));
    const struct {
        uint64_t now;
        float amount;
    } steps[] = {{6, 0.0f}, {7, 0.5f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.now);
        if (step.now != 6)
            between(step.now);
        present();
        EXPECT_TRUE(hud.matched);
        ASSERT_EQ(hud.readsBackUsed, 1u) << "frame 4's read, under frame 4's picture";
        EXPECT_EQ(hud.reads[1].frame, 4u);
        EXPECT_EQ(hud.towardVsync, 6u);
        EXPECT_FLOAT_EQ(hud.towardAmount, step.amount);
    }
    EXPECT_EQ(hud.report().substr(0, 160),
              "hud state read at vsync 4 (now 7), 1 read(s) old, of frame 4 (on display: 0,256, frame " +
                  std::to_string(shown) + "); drawn 0.50 of the way to the read at vsync 6\n");
}

TEST(FrameAsksTest, TheHudRing)
{
    CapturedScene s;
    for (uint64_t frame = 1; frame <= 9; ++frame)
        s.build(frame);
    const HudStage& hud = s.scene->hud;
    ASSERT_EQ(hud.reads.size(), 8u);
    EXPECT_EQ(hud.reads.front().frame, 9u);
    EXPECT_EQ(hud.reads.front().record, std::vector<uint8_t>(8, 9));
    EXPECT_EQ(hud.reads.back().frame, 2u);
    EXPECT_EQ(hud.readCounts.frames, 9u);
    EXPECT_TRUE(hud.recreated);
    EXPECT_EQ(hud.primitivesLeftOut, 0u);

    // A HUD the title marks from the first draw on: the unmarked draws after it are left out.
    s.gpu->publishedDraws.resize(3, s.gpu->publishedDraws[0]);
    s.title.hudMarks = {1};
    s.build(10);
    EXPECT_EQ(hud.marks, std::vector<uint8_t>{1});
    EXPECT_EQ(hud.readCounts.marked, 1u);
    EXPECT_EQ(hud.primitivesLeftOut, 2u);
    EXPECT_EQ(hud.readCounts.framesLeavingOut, 1u);
    s.title.hudMarks.clear();

    s.input.ram = nullptr;
    s.build(11);
    EXPECT_EQ(hud.reason, "no guest RAM on this frame");
    EXPECT_EQ(hud.reads.size(), 8u) << "the ring stays";

    s.input.ram = s.ram.data();
    s.title.refuseHud = true;
    s.build(12);
    EXPECT_EQ(hud.reason, "the title read a HUD state it cannot draw");
    EXPECT_EQ(hud.readCounts.refused, 1u);
    EXPECT_TRUE(hud.reads.empty());

    const struct {
        const char* name;
        LayerMode mode;
        bool able, started;
        std::string failure, titleReason;
        const char* status;
    } cases[] = {
        {"console", LayerMode::game, true, true, "", "", "console"},
        {"no overlay pass", LayerMode::modern, false, true, "", "", "this backend has no overlay pass"},
        {"not ready", LayerMode::modern, true, false, "", "", "the backend's overlay pass is not ready"},
        {"cannot start", LayerMode::modern, true, false, "no device", "",
         "the backend's overlay pass cannot start: no device"},
        {"the title's own reason", LayerMode::modern, true, true, "", "the race is paused", "the race is paused"},
    };
    for (const auto& c : cases) {
        CapturedScene t;
        t.options.hudMode = c.mode;
        t.scene->hud.overlayAble = c.able;
        t.scene->hud.overlayStarted = c.started;
        t.backend.hudOverlayStatus = c.failure;
        t.title.hudReason = c.titleReason;
        t.build();
        EXPECT_EQ(t.scene->hud.reason, c.status) << c.name;
        EXPECT_TRUE(t.scene->hud.reads.empty()) << c.name;
    }
}

} // namespace
} // namespace qv
