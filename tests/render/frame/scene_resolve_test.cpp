#include "console/gpu.h"
#include "core/title_module.h"
#include "render/capture/scene_capture.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/fog_bands.h"
#include "render/frame/scene_resolve.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace qv {
namespace {

// A title that names parts by draw sequence number and says where palettes were staged.
class ScriptedTitle : public TitleModule {
public:
    int partOfDraw(const DrawCmd& command) override
    {
        const auto found = parts.find(command.sequence);
        return found != parts.end() ? found->second : 0;
    }
    bool paletteFor(const DrawCmd&, int& x, int& y) override
    {
        x = paletteX;
        y = paletteY;
        return staged;
    }
    bool holdsGround(const StageFolder*, uint64_t) override { return drawsGround; }

    std::map<uint32_t, int> parts;
    bool staged = false;
    int paletteX = 0;
    int paletteY = 0;
    bool drawsGround = false;
};

uint32_t at(int x, int y)
{
    return uint32_t(y & 0x7FF) << 16 | uint32_t(x & 0x7FF);
}

TEST(SceneResolveTest, AFreshResolveHasAskedNothing)
{
    SceneResolve scene;
    EXPECT_EQ(scene.status, "not asked");
    EXPECT_FALSE(scene.worldCamera.valid);
    EXPECT_EQ(scene.worldCamera.status,
              "no camera: neither the ground nor a positioned camera with its own pass's projection");
    EXPECT_EQ(scene.caps.maxModels, 0u);
    EXPECT_EQ(scene.world.status, "unknown");
    EXPECT_EQ(scene.world.atmosphere.values[0], 6.36e6f);
    EXPECT_EQ(scene.world.atmosphere.values[32], 0.75f);

    std::array<float, 27> out;
    out.fill(5.0f);
    EXPECT_FALSE(scene.world.copyIrradiance(out));
    EXPECT_EQ(out[26], 5.0f);
    scene.world.irradiance.coefficients[26] = 0.5f;
    scene.world.irradiance.valid = true;
    EXPECT_TRUE(scene.world.copyIrradiance(out));
    EXPECT_EQ(out[26], 0.5f);
}

TEST(SceneResolveTest, BeginFrameTwiceIsOnceButForTheFrameCount)
{
    SceneResolve scene;
    scene.sun.visible = true;
    scene.sun.x = 3;
    scene.sun.colour[0] = 0.2f;
    scene.beginFrame();
    EXPECT_FALSE(scene.sun.visible);
    EXPECT_EQ(scene.sun.x, 0.0f);
    EXPECT_EQ(scene.sun.colour[0], 1.0f);
    scene.cameras.emplace_back();
    scene.pass.scales[1] = 3.0f;
    scene.pass.state = 2;
    const uint32_t frames = scene.cameraFrames;
    scene.beginFrame();
    EXPECT_FALSE(scene.sun.visible);
    EXPECT_EQ(scene.cameraFrames, frames + 1);
    EXPECT_TRUE(scene.cameras.empty());
    EXPECT_EQ(scene.pass.scales[1], 1.0f);
    EXPECT_EQ(scene.pass.state, 2u) << "the fit's own state";
}

TEST(SceneResolveTest, BuildTimingsKeepTheWorstFrame)
{
    BuildTimings timings;
    timings.note({1, 2, 3, 4}, 10, 50);
    timings.note({5, 0, 0, 0}, 11, 60);
    timings.note({0, 0, 10, 1}, 12, 70);
    EXPECT_EQ(timings.last, (std::array<float, 4>{0, 0, 10, 1}));
    EXPECT_EQ(timings.lastFrame, 12u);
    EXPECT_EQ(timings.worst, (std::array<float, 4>{0, 0, 10, 1}));
    EXPECT_EQ(timings.worstDraws, 70u);
    timings.note({11, 0, 0, 0}, 13, 80);
    EXPECT_EQ(timings.worstFrame, 12u) << "equal sums keep the earlier";
    EXPECT_EQ(timings.timedFrames, 4u);
}

// A frame the title draws: a sky gradient quad, a row of stars, a star drawn as a triangle,
// the sun's body, its glare, a lens flare, the ground, an exhaust, an upload the title
// names as stars and a HUD sprite.
struct ScriptedFrame {
    ScriptedFrame()
    {
        // Uploads are listed while a capture watches.
        gpu->attachCapture(capture.get());
        auto send = [&](std::initializer_list<uint32_t> words) {
            for (uint32_t word : words)
                gpu->writeGp0(word, 0, 0);
        };
        send({0x28204060, at(0, 0), at(320, 0), at(0, 120), at(320, 120)}); // 0 gradient
        send({0x68FFFFFF, at(10, 10)});                                     // 1 star dot
        send({0x20FFFFFF, at(20, 20), at(22, 20), at(20, 22)});             // 2 star triangle
        send({0x60FFFF00, at(200, 30), 0x00080008});                        // 3 sun body
        send({0x60FFFF80, at(190, 20), 0x00200020});                        // 4 glare
        send({0x60FFFFFF, at(150, 60), 0x00040004});                        // 5 lens flare
        send({0x20306030, at(0, 200), at(320, 200), at(0, 239)});           // 6 ground
        send({0x60804020, at(100, 150), 0x00040004});                       // 7 exhaust
        send({0xA0000000, at(512, 0), 0x00010002, 0x7FFF7FFF});             // 8 upload
        send({0x60FFFFFF, at(4, 4), 0x00080040});                           // 9 hud
        const int parts[] = {4, 5, 5, 1, 3, 2, 8, 11, 5, 10};
        for (uint32_t i = 0; i < 10; ++i)
            title.parts[i] = parts[i];
    }

    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
    std::unique_ptr<Gpu> gpu = std::make_unique<Gpu>();
    ScriptedTitle title;
};

TEST(SceneResolveTest, ClassificationAcrossTheModes)
{
    ScriptedFrame frame;
    const std::vector<DrawCmd>& draws = frame.gpu->frameDraws;
    ASSERT_EQ(draws.size(), 10u);
    ASSERT_EQ(draws[8].kind, DrawCmd::vramWrite);

    using R = DrawRoute;
    struct Mode {
        const char* name;
        uint8_t mode;
        bool worldReady;
        bool stageSunDrawn; // the world's stage holds a sun it drew, not only its light
        R routes[10];
        uint32_t parts[10];
    };
    // The sky's layers are ready; with the world drawn the advanced mode hides what the
    // world draws itself, the sun's body and flare only when the world's stage has a sun it
    // draws in their place: a light it holds from no primitives leaves them the title's.
    const Mode modes[] = {
        {"hide",
         1,
         false,
         false,
         {R::recoloured, R::hidden, R::hidden, R::hidden, R::hidden, R::hidden, R::hidden, R::console, R::console,
          R::console},
         {4, 5, 5, 1, 3, 2, 8, 0, 5, 0}},
        {"replace",
         2,
         false,
         false,
         {R::skyLayer, R::skyLayer, R::console, R::replacement, R::replacement, R::replacement, R::worldMarker,
          R::console, R::console, R::console},
         {4, 5, 5, 1, 3, 2, 8, 0, 5, 0}},
        {"advanced",
         3,
         true,
         true,
         {R::hidden, R::skyLayer, R::console, R::hidden, R::console, R::hidden, R::worldMarker, R::console, R::console,
          R::console},
         {4, 5, 5, 1, 3, 2, 8, 0, 5, 0}},
        {"advanced, the stage's sun only a light",
         3,
         true,
         false,
         {R::hidden, R::skyLayer, R::console, R::sunBodyNoted, R::console, R::console, R::worldMarker, R::console,
          R::console, R::console},
         {4, 5, 5, 1, 3, 2, 8, 0, 5, 0}},
    };
    for (const Mode& mode : modes) {
        RendererOptions options;
        options.sunMode = qv::SunMode(mode.mode);
        options.skyMode = qv::SkyMode(mode.mode);
        options.terrainMode = qv::TerrainMode(mode.mode);
        SceneResolve scene;
        scene.options = &options;
        scene.title = &frame.title;
        scene.skyColourKnown = true;
        scene.groupReady = {1, 1, 1};
        scene.ground.ready = true;
        if (mode.worldReady) {
            scene.titleWorld = true;
            scene.skyArea.valid = true;
            scene.atmosphere.options = &options;
            scene.atmosphere.switches = {true, true, true, true};
            scene.stage.hasSunLight = true;
            scene.stage.sun.drawn = mode.stageSunDrawn;
            scene.holdFolderSun();
        }
        scene.beginFrame();
        for (size_t i = 0; i < draws.size(); ++i) {
            uint32_t part = 99;
            EXPECT_EQ(int(scene.classifyDraw(draws[i], part)), int(mode.routes[i])) << mode.name << " draw " << i;
            EXPECT_EQ(part, mode.parts[i]) << mode.name << " draw " << i;
        }
        EXPECT_EQ(scene.ground.groundDraws, 1u) << mode.name;
        EXPECT_TRUE(scene.gradientSeen) << mode.name;
    }
}

// A frame that uploads a 15-bit picture, draws it as the sun's body and then draws the
// ground: the replaced sun finds the picture its texels' identity names, and the ground's
// first draw washes its drawing area with the haze.
TEST(SceneResolveTest, ClassifiedDrawsFindTheirPicturesAndWashTheGround)
{
    auto capture = std::make_unique<SceneCapture>();
    auto gpu = std::make_unique<Gpu>();
    gpu->attachCapture(capture.get());
    for (uint32_t word : {0xE3000000u, 0xE4000000u | 239u << 10 | 319u, 0xE1000108u, // area, page 512, 15-bit
                          0xA0000000u, at(512, 0), 0x00020004u, 0x7C1F7C1Fu, 0x03E003E0u, 0x001F001Fu, 0x7FFF7FFFu,
                          0x64808080u, at(200, 30), 0x00000000u, 0x00020004u, // the sun's body
                          0x20306030u, at(0, 200), at(320, 200), at(0, 239)}) // the ground
        gpu->writeGp0(word, 0, 0);
    const std::vector<DrawCmd>& draws = gpu->frameDraws;
    ASSERT_EQ(draws.size(), 3u);
    ASSERT_NE(draws[1].textureUpload, 0u);
    ScriptedTitle title;
    title.parts = {{1, 1}, {2, 8}};

    RendererOptions options;
    options.sunMode = SunMode::modern;
    options.terrainMode = TerrainMode::advanced;
    options.fog = true;
    options.fogStart = 2.0f;
    options.fogEnd = 900.0f;
    options.fogColour = 0x336699;
    options.depth = true;
    options.drawDistanceExtended = true;
    auto scene = std::make_unique<SceneResolve>();
    scene->options = &options;
    scene->title = &title;
    scene->caps.fogComposite = 1;
    scene->groupReady = {1, 1, 1};
    scene->ground.ready = true;
    int sunPicture = 0;
    scene->textureIds.add(capture->uploads[draws[1].textureUpload].hash, 0, 15, {21, &sunPicture});
    scene->beginFrame();
    updateFromDepthCue(*scene);

    ConsoleFrameBuilder builder;
    std::vector<DrawRoute> routes;
    for (const DrawCmd& cmd : draws) {
        uint32_t part = 0;
        const DrawRoute route = scene->classifyDraw(cmd, part);
        routes.push_back(route);
        if (route == DrawRoute::replacement) {
            const TextureIdRecord* found = scene->lookupTextureId(*capture, cmd, part);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->picture, &sunPicture);
        } else if (route == DrawRoute::worldMarker && part == 8) {
            EXPECT_EQ(builder.washBeforeGround(*scene, &options, cmd), 1.75f);
        }
    }
    EXPECT_EQ(routes, (std::vector<DrawRoute>{DrawRoute::console, DrawRoute::replacement, DrawRoute::worldMarker}));
    EXPECT_EQ(scene->textureIdsFound[1], 1u);
    ASSERT_EQ(builder.batches.size(), 1u);
    EXPECT_EQ(builder.batches[0].sequence, 2u);
    EXPECT_EQ(builder.vertices[5].x, 320.0f);
    EXPECT_EQ(builder.vertices[5].y, 240.0f);
    EXPECT_EQ(builder.vertices[0].colour, packColour(0x33, 0x66, 0x99));
    EXPECT_TRUE(scene->washed);
}

TEST(SceneResolveTest, ClassificationNeedsOptionsATitleAndAMode)
{
    ScriptedFrame frame;
    const DrawCmd& gradient = frame.gpu->frameDraws[0];
    SceneResolve scene;
    uint32_t part = 7;
    EXPECT_EQ(scene.classifyDraw(gradient, part), DrawRoute::console);
    EXPECT_EQ(part, 0u);

    RendererOptions options;
    scene.options = &options;
    scene.title = &frame.title;
    EXPECT_EQ(scene.classifyDraw(gradient, part), DrawRoute::console) << "every mode is the console's";
    // A part the modern world draws brings the title in even then.
    scene.worldParts = 1u << 4;
    scene.skyColourKnown = true;
    options.skyMode = SkyMode::none;
    scene.title = nullptr;
    EXPECT_EQ(scene.classifyDraw(gradient, part), DrawRoute::console);
    scene.title = &frame.title;
    EXPECT_EQ(scene.classifyDraw(gradient, part), DrawRoute::recoloured);
    scene.skyColourKnown = false;
    EXPECT_EQ(scene.classifyDraw(gradient, part), DrawRoute::console);
    EXPECT_EQ(scene.tally(PartTally::keptGradient, 4), 1u);

    // Sky parts that leave the gradient out keep it.
    options.skyParts = 1u << 5;
    EXPECT_EQ(scene.classifyDraw(gradient, part), DrawRoute::console);
    EXPECT_EQ(part, 4u);
}

TEST(SceneResolveTest, MarksHideDrawsButNeverUploads)
{
    ScriptedFrame frame;
    const std::vector<DrawCmd>& draws = frame.gpu->frameDraws;
    RendererOptions options;
    options.skyMode = SkyMode::physical;
    SceneResolve scene;
    scene.options = &options;
    scene.title = &frame.title;
    scene.hiddenMarks.assign(10, 1);
    options.hudMode = LayerMode::modern;
    scene.hud.settings = &options;
    scene.hud.marks.assign(10, 1);
    scene.hud.recreated = true;
    scene.hud.overlayAble = true;
    scene.hud.overlayStarted = true;
    uint32_t part = 0;
    EXPECT_EQ(scene.classifyDraw(draws[9], part), DrawRoute::hidden);
    EXPECT_EQ(part, 10u);
    EXPECT_EQ(scene.tally(PartTally::hudTotal, 10), 1u);
    scene.hud.overlayStarted = false;
    EXPECT_EQ(scene.classifyDraw(draws[2], part), DrawRoute::hidden);
    EXPECT_EQ(part, 0u);
    EXPECT_EQ(scene.classifyDraw(draws[8], part), DrawRoute::console) << "an upload";

    // A model that stands for the stars hides their draws, not the upload.
    scene.hiddenMarks.clear();
    scene.models.push_back({true, true, 1u << 5});
    scene.modelPass = true;
    scene.worldDrawsObjects = true;
    EXPECT_EQ(scene.classifyDraw(draws[1], part), DrawRoute::hidden);
    EXPECT_EQ(scene.tally(PartTally::modelHidden, 5), 1u);
    EXPECT_NE(scene.classifyDraw(draws[8], part), DrawRoute::hidden);
    scene.drawsObject.assign(10, 1);
    EXPECT_NE(scene.classifyDraw(draws[1], part), DrawRoute::hidden);

    // Objects the world draws are hidden.
    scene.worldParts = 1u << 11;
    EXPECT_EQ(scene.classifyDraw(draws[7], part), DrawRoute::hidden);
    EXPECT_EQ(part, 11u);
    EXPECT_EQ(scene.tally(PartTally::objectHidden, 11), 1u);
    EXPECT_EQ(scene.exhaustLeftOut, 1u) << "an exhaust draw left out for the models' exhausts";
}

TEST(SceneResolveTest, ModeChangesClearTheirGroupsTallies)
{
    ScriptedFrame frame;
    const std::vector<DrawCmd>& draws = frame.gpu->frameDraws;
    RendererOptions options;
    options.sunMode = SunMode::modern;
    options.skyMode = SkyMode::modern;
    SceneResolve scene;
    scene.options = &options;
    scene.title = &frame.title;
    uint32_t part = 0;
    scene.classifyDraw(draws[3], part);
    scene.classifyDraw(draws[1], part);
    EXPECT_EQ(scene.tally(PartTally::handled, 1), 1u);
    EXPECT_EQ(scene.tally(PartTally::handled, 5), 1u);
    options.sunMode = SunMode::none;
    scene.classifyDraw(draws[6], part);
    EXPECT_EQ(scene.tally(PartTally::handled, 1), 0u);
    EXPECT_EQ(scene.tally(PartTally::handled, 5), 1u);
    options.skyParts = 0;
    scene.classifyDraw(draws[6], part);
    EXPECT_EQ(scene.tally(PartTally::handled, 5), 0u);

    // With the sun left to the console, its body is noted while the sky is advanced.
    options.sunMode = SunMode::game;
    options.skyMode = SkyMode::physical;
    EXPECT_EQ(scene.classifyDraw(draws[3], part), DrawRoute::sunBodyNoted);
    EXPECT_EQ(scene.classifyDraw(draws[4], part), DrawRoute::console);
}

TEST(SceneResolveTest, GroundOwnership)
{
    struct Case {
        bool titleDraws;
        bool hasRule, always, never;
        bool own, result;
    };
    const Case cases[] = {
        {false, false, false, false, true, true}, {true, false, false, false, false, false},
        {false, true, false, true, false, true},  {true, true, true, false, true, false},
        {false, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        ScriptedTitle title;
        title.drawsGround = c.titleDraws;
        SceneResolve scene;
        scene.title = &title;
        const GroundRule rule{c.always, c.never};
        EXPECT_EQ(scene.takeGroundOwnership(c.hasRule ? &rule : nullptr), c.result);
        EXPECT_EQ(scene.ground.ownGround, c.own);
    }
    SceneResolve scene;
    EXPECT_TRUE(scene.takeGroundOwnership(nullptr));
}

TEST(SceneResolveTest, StagedPalettes)
{
    auto gpu = std::make_unique<Gpu>();
    for (uint32_t x = 0; x < 1024; ++x)
        gpu->vram.at(x, 300) = uint16_t(x * 3);
    ScriptedTitle title;
    RendererOptions options;
    SceneResolve scene;
    scene.options = &options;
    scene.title = &title;
    DrawCmd cmd;
    cmd.kind = DrawCmd::quad;
    cmd.depth = 1;
    cmd.paletteHash = 0x1234;
    uint64_t hash = 0;
    EXPECT_FALSE(scene.stagedPalette(*gpu, cmd, hash)) << "texture fog is the console's";
    EXPECT_EQ(hash, 0x1234u);
    options.textureFogOff = true;
    EXPECT_FALSE(scene.stagedPalette(*gpu, cmd, hash)) << "the title cannot say";
    title.staged = true;
    title.paletteX = 1020;
    title.paletteY = 300;

    struct Case {
        uint8_t depth;
        size_t count;
    };
    for (const Case c : {Case{1, 16}, Case{2, 256}}) {
        cmd.depth = c.depth;
        const auto palette = scene.stagedPalette(*gpu, cmd, hash);
        ASSERT_TRUE(palette);
        ASSERT_EQ(palette->size(), c.count);
        EXPECT_EQ((*palette)[0], 3060);
        EXPECT_EQ((*palette)[3], 3069);
        EXPECT_EQ((*palette)[4], 0) << "column 1024 wraps to column 0";
        EXPECT_EQ((*palette)[5], 3);
        EXPECT_EQ(hash, hashHalfwords(palette->data(), c.count));
    }
    cmd.depth = 3;
    EXPECT_FALSE(scene.stagedPalette(*gpu, cmd, hash));

    // Words the modern frame wrote stand in for video memory's.
    cmd.depth = 1;
    scene.vramPixels[300 * 1024 + 1] = 0x7777;
    EXPECT_EQ((*scene.stagedPalette(*gpu, cmd, hash))[5], 0x7777);

    // A 4-bit sprite whose palette is known reads the test ramp while pictures are tracked.
    cmd.kind = DrawCmd::rectangle;
    cmd.paletteUpload = 3;
    scene.feedback.readsOwn = true;
    scene.feedback.named = 1;
    const auto ramp = scene.stagedPalette(*gpu, cmd, hash);
    ASSERT_TRUE(ramp);
    EXPECT_EQ((*ramp)[0], 0xFC00);
    EXPECT_EQ((*ramp)[15], 0xFC0F);
    EXPECT_EQ(hash, 0xC96553CA7B8B9A44ull);
}

TEST(SceneResolveTest, PalettesTheDrawKeepsAndTheCachesSwitches)
{
    auto gpu = std::make_unique<Gpu>();
    for (uint32_t x = 0; x < 16; ++x)
        gpu->vram.at(x, 40) = uint16_t(0x100 + x);
    ScriptedTitle title;
    title.staged = true;
    title.paletteY = 40;
    RendererOptions options;
    SceneResolve scene;
    scene.options = &options;
    scene.title = &title;
    DrawCmd cmd;
    cmd.kind = DrawCmd::rectangle;
    cmd.depth = 1;
    cmd.sequence = 2;
    cmd.paletteUpload = 1;
    cmd.paletteHash = 0x55;
    uint64_t hash = 0;

    // The frame composition hook switches the two cases itself.
    struct Case {
        bool ramp, staged;
        uint16_t first; // 0 for none
        uint64_t hash;
    };
    const uint16_t row[16] = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107,
                              0x108, 0x109, 0x10A, 0x10B, 0x10C, 0x10D, 0x10E, 0x10F};
    for (const Case c : {Case{false, false, 0, 0x55}, Case{true, false, 0xFC00, 0xC96553CA7B8B9A44ull},
                         Case{true, true, 0xFC00, 0xC96553CA7B8B9A44ull}, Case{false, true, 0x100, 0}}) {
        const auto palette = scene.stagedPaletteWith(*gpu, cmd, hash, c.ramp, c.staged);
        EXPECT_EQ(palette.has_value(), c.first != 0);
        if (palette) {
            EXPECT_EQ((*palette)[0], c.first);
        }
        EXPECT_EQ(hash, c.hash ? c.hash : hashHalfwords(row, 16));
    }

    // A draw that keeps its own palette is read through it, and counted.
    options.textureFogOff = true;
    ASSERT_TRUE(scene.stagedPalette(*gpu, cmd, hash));
    scene.ownPalette.assign(3, 0);
    scene.ownPalette[2] = 1;
    EXPECT_FALSE(scene.stagedPalette(*gpu, cmd, hash));
    EXPECT_EQ(hash, 0x55u);
    EXPECT_EQ(scene.palettesKept, 1u);
    title.staged = false;
    EXPECT_FALSE(scene.stagedPalette(*gpu, cmd, hash));
    EXPECT_EQ(scene.palettesKept, 1u) << "the title said nothing, so nothing was kept";
}

TEST(SceneResolveTest, TextureIdentitiesAndWhyTheyMiss)
{
    auto capture = std::make_unique<SceneCapture>();
    capture->uploads.resize(3);
    capture->uploads[1].hash = 0xABC;
    capture->uploads[2].hash = 0xDEF;
    int picture = 0;
    SceneResolve scene;

    DrawCmd sprite;
    sprite.kind = DrawCmd::rectangle;
    sprite.depth = 1;
    sprite.textureUpload = 1;
    sprite.paletteHash = 0x77;
    using M = TextureIdMiss;
    struct Case {
        const char* name;
        void (*change)(DrawCmd&);
        bool stored;
        M why;
    };
    const Case cases[] = {
        {"untextured", [](DrawCmd& c) { c.depth = 0; }, true, M::untextured},
        {"through a window", [](DrawCmd& c) { c.textureWindow = 1u << 5; }, true, M::throughWindow},
        {"no upload", [](DrawCmd& c) { c.textureUpload = 0; }, true, M::noUpload},
        {"a stale upload", [](DrawCmd& c) { c.textureUpload = 3; }, true, M::staleUpload},
        {"an empty store", [](DrawCmd&) {}, false, M::emptyStore},
        {"other texels", [](DrawCmd& c) { c.textureUpload = 2; }, true, M::unknownTexels},
        {"another palette", [](DrawCmd& c) { c.paletteHash = 0x78; }, true, M::unknownPalette},
        {"another depth", [](DrawCmd& c) { c.depth = 2; }, true, M::unknownPalette},
    };
    for (const Case& c : cases) {
        scene.textureIds.clear();
        if (c.stored)
            scene.textureIds.add(0xABC, 0x77, 4, {9, &picture});
        DrawCmd cmd = sprite;
        c.change(cmd);
        const uint64_t before = scene.textureIdReasons[size_t(c.why)];
        EXPECT_EQ(scene.lookupTextureId(*capture, cmd, 1), nullptr) << c.name;
        EXPECT_EQ(scene.textureIdReasons[size_t(c.why)], before + 1) << c.name;
    }
    EXPECT_EQ(scene.textureIdsMissing[1], std::size(cases));

    const TextureIdRecord* found = scene.lookupTextureId(*capture, sprite, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->textureId, 9u);
    EXPECT_EQ(found->picture, &picture);
    EXPECT_EQ(scene.textureIdsFound[1], 1u);
    scene.lookupTextureId(*capture, sprite, 40);
    EXPECT_EQ(scene.textureIdsFound[1], 1u) << "a part beyond the tallies is not counted";

    scene.textureIds.add(0xABC, 0x77, 4, {9, nullptr, true});
    EXPECT_EQ(scene.lookupTextureId(*capture, sprite, 1), nullptr);
    EXPECT_EQ(scene.textureIdReasons[size_t(M::refused)], 1u);
    // A 15-bit texture reads no palette.
    scene.textureIds.add(0xABC, 0, 15, {4, &picture});
    sprite.depth = 3;
    EXPECT_NE(scene.lookupTextureId(*capture, sprite, 1), nullptr);
}

TEST(SceneResolveTest, HalfwordHashIsFnv1a)
{
    EXPECT_EQ(hashHalfwords(nullptr, 0), 0xCBF29CE484222325ull);
    const uint16_t one[] = {0x0102};
    EXPECT_EQ(hashHalfwords(one, 1), (0xCBF29CE484222325ull ^ 0x0102) * 0x100000001B3ull);
}

TEST(SceneResolveTest, VertexColoursBeforeTheFog)
{
    auto capture = std::make_unique<SceneCapture>();
    CaptureCue cue;
    cue.input[0] = 200.4f;
    cue.input[1] = 300.0f;
    cue.input[2] = 10.6f;
    cue.farColour[0] = 50;
    capture->frames[1].cues.push_back(cue);
    capture->frames[3].cues.push_back(cue);
    DrawCmd cmd;
    cmd.vertices[0].r = 1;
    cmd.vertices[0].g = 2;
    cmd.vertices[0].b = 3;
    const uint32_t own = 0xFF030201;
    const uint32_t before = 0xFF0BFFC8; // 200, 255 held, 11
    CaptureLink link;
    link.cueTagged = 1;
    link.cueRecords[0] = locate(0, 0);

    RendererOptions options;
    SceneResolve scene;
    scene.options = &options;
    EXPECT_EQ(scene.vertexColour(*capture, &link, 0, cmd), own) << "vertex fog is the console's";
    options.vertexFogOff = true;
    EXPECT_EQ(scene.vertexColour(*capture, &link, 0, cmd), before);
    EXPECT_EQ(scene.coloursFromEvent, 1u);
    EXPECT_EQ(scene.vertexColour(*capture, nullptr, 0, cmd), own);
    link.cueTagged = 0;
    EXPECT_EQ(scene.vertexColour(*capture, &link, 0, cmd), own);
    link.cueTagged = 1;
    link.cueRecords[0] = locate(2, 0);
    EXPECT_EQ(scene.vertexColour(*capture, &link, 0, cmd), before) << "kept frame 3";
    link.cueRecords[0] = locate(3, 0);
    EXPECT_EQ(scene.vertexColour(*capture, &link, 0, cmd), own) << "depth 3 cannot be read";
    link.cueRecords[0] = locate(0, 5);
    EXPECT_EQ(scene.vertexColour(*capture, &link, 0, cmd), own);

    // A frame settled on another far colour keeps the vertex's own colour.
    link.cueRecords[0] = locate(0, 0);
    DepthCue& law = capture->frames[1].cueHistory.setups[0];
    law.uses = 10;
    law.agree = 10;
    law.farColour[0] = 70;
    EXPECT_EQ(scene.vertexColour(*capture, &link, 0, cmd), own);
    EXPECT_EQ(scene.coloursOtherRamp, 1u);
    law.farColour[0] = 50;
    EXPECT_EQ(scene.vertexColour(*capture, &link, 0, cmd), before);
    // A law that does not settle lets every colour through.
    law.against = 20;
    law.farColour[0] = 70;
    EXPECT_EQ(scene.vertexColour(*capture, &link, 0, cmd), before);
}

TEST(SceneResolveTest, GroundDrawsGiveTheirProjectionAndBrightness)
{
    auto capture = std::make_unique<SceneCapture>();
    CaptureTransform transform;
    transform.ofx = 170 << 16;
    transform.ofy = 110 << 16;
    capture->frames[2].transforms.push_back(transform);
    CaptureVertex vertex;
    vertex.transform = 0;
    capture->frames[2].vertices.push_back(vertex);

    DrawCmd cmd;
    cmd.kind = DrawCmd::triangle;
    cmd.vertexCount = 3;
    cmd.areaX1 = 8;
    cmd.areaY1 = 16;
    cmd.areaX2 = 327;
    cmd.areaY2 = 255;
    cmd.offsetX = 4;
    cmd.offsetY = 2;
    cmd.maskSet = 1;
    cmd.vertices[0].r = cmd.vertices[0].g = cmd.vertices[0].b = 128;
    cmd.vertices[1].r = 255;
    SceneResolve scene;
    FrameCamera camera;
    camera.lensH = 300;
    camera.lensOfx = 160 << 16;
    camera.lensOfy = 120 << 16;
    scene.cameras.push_back(camera);

    scene.noteGroundDraw(*capture, nullptr, cmd);
    EXPECT_EQ(scene.ground.draws, 1u);
    EXPECT_EQ(scene.ground.maskedDraws, 1u);
    EXPECT_EQ(scene.ground.view, (std::array<float, 10>{1, 1, 300, 8, 16, 156, 106, 319, 239, 0}));
    EXPECT_EQ(scene.ground.samples, 3u);
    EXPECT_DOUBLE_EQ(scene.ground.brightness, 1.0 + 255.0 / 3.0 / 128.0);
    // The terrain stage takes the draw's projection and its colours as lighting samples.
    const TerrainStage& terrain = *scene.terrain;
    EXPECT_EQ(terrain.groundPrimitives, 1u);
    EXPECT_EQ(terrain.flaggedPrimitives, 1u);
    EXPECT_TRUE(terrain.projectionStated);
    EXPECT_EQ(terrain.h, 300);
    EXPECT_EQ(terrain.centreX, 156);
    EXPECT_EQ(terrain.centreY, 106);
    EXPECT_EQ(terrain.x1, 319);
    EXPECT_EQ(terrain.y1, 239);
    EXPECT_EQ(terrain.offsetX, 8);
    EXPECT_EQ(terrain.offsetY, 16);
    EXPECT_EQ(terrain.levelCount, 3u);
    EXPECT_DOUBLE_EQ(terrain.levelSum, 1.0 + 255.0 / 3.0 / 128.0);

    // A linked draw takes the offsets of its first vertex's transform, one kept frame on.
    CaptureLink link;
    link.linked = 1;
    link.chosen[0] = locate(1, 0);
    cmd.maskSet = 0;
    scene.noteGroundDraw(*capture, &link, cmd);
    EXPECT_EQ(scene.ground.maskedDraws, 1u);
    EXPECT_EQ(scene.ground.view[2], 300.0f);
    EXPECT_EQ(scene.ground.view[5], 166.0f);
    EXPECT_EQ(scene.ground.view[6], 96.0f);
    // The frame's first projection stays the stage's.
    EXPECT_EQ(terrain.groundPrimitives, 2u);
    EXPECT_EQ(terrain.flaggedPrimitives, 1u);
    EXPECT_EQ(terrain.centreX, 156);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(SceneResolveWorldFlagsTest, FeedbackIsOnWhenTheBackendReadsItsPicturesAndTheTitleNamesSome)
{
    struct Case {
        uint8_t readsOwn;
        uint32_t named;
        bool on;
    };
    for (const Case c : {Case{0, 0, false}, Case{0, 2, false}, Case{1, 0, false}, Case{1, 2, true}}) {
        SceneResolve scene;
        scene.caps.feedback = c.readsOwn;
        scene.feedback.named = c.named;
        EXPECT_EQ(scene.updateWorldFlags(), c.on) << int(c.readsOwn) << " " << c.named;
        EXPECT_EQ(scene.feedback.readsOwn, c.readsOwn != 0);
    }
}

} // namespace
} // namespace qv
