// The road of one vertical blank through the Direct3D 11 backend: what takeFrame keeps of
// the frame input, which frames are quiet and when they are drawn (and the CPU times of the
// frame's parts), the end of the frame's layer effects, present and prerender, and what the
// renderer's constructor wires.
#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "core/title_module.h"
#include "platform/gfx/d3d11_shared.h"
#include "platform/gfx/dxgi_swap_chain.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/display/quiet_frame.h"
#include "render/frame_input.h"
#include "render/movie/movie_picture.h"
#include "render/present/present_timings.h"
#include "render/scene/object_list.h"
#include "world/host/resolved_model.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>

namespace qv {
namespace {

namespace gfx = plat::gfx;

DrawCmd fillAt(int32_t x, int32_t y, uint16_t width, uint16_t height)
{
    DrawCmd cmd;
    cmd.kind = DrawCmd::fill;
    cmd.vertices[0].x = x;
    cmd.vertices[0].y = y;
    cmd.width = width;
    cmd.height = height;
    return cmd;
}

class D3D11FrameRoadTest : public D3D11RendererFixture {
protected:
    // A console frame with the capture on, over the fixture's GPU.
    FrameInput consoleFrame()
    {
        FrameInput input;
        input.frame = 7;
        input.gpu = &gpu;
        input.capture = &capture;
        return input;
    }

    // The first frame after the cache is hooked reseeds the mirror; the one after it, in
    // sequence, is built.
    void seedBefore(D3D11Renderer& renderer, const FrameInput& input)
    {
        FrameInput seed = input;
        seed.frame = input.frame - 1;
        renderer.takeFrame(seed);
    }

    Gpu gpu;
    SceneCapture capture;
};

TEST_F(D3D11FrameRoadTest, TheDisplayRectangleComesFromTheGpuOrTheMovie)
{
    struct Case {
        const char* name;
        std::array<uint16_t, 4> gpuArea; // x, y, width, height
        bool gpuColour24;
        std::optional<MoviePicture> movie;
        std::array<int32_t, 4> hostPicture; // x, y, width, height
        std::array<int32_t, 4> display;
        bool colour24;
    };
    auto movie = [](int32_t x, int32_t y, int32_t width, int32_t height, bool ownSize, bool colour24) {
        MoviePicture picture;
        picture.displayX = x;
        picture.displayY = y;
        picture.displayWidth = width;
        picture.displayHeight = height;
        picture.ownSize = ownSize;
        picture.colour24 = colour24;
        return picture;
    };
    const Case cases[] = {
        {"console area", {16, 8, 256, 224}, true, std::nullopt, {}, {16, 8, 256, 224}, true},
        {"console area of no size", {0, 256, 0, 0}, false, std::nullopt, {}, {0, 256, 320, 240}, false},
        {"movie of its own size",
         {},
         false,
         movie(8, 4, 256, 200, true, true),
         {0, 0, 640, 480},
         {8, 4, 256, 200},
         true},
        {"movie at a negative place", {}, false, movie(-5, -7, 256, 200, true, false), {}, {0, 0, 256, 200}, false},
        {"movie sized by the host",
         {},
         true,
         movie(0, 0, 99, 99, false, false),
         {0, 0, 640, 480},
         {0, 0, 640, 480},
         false},
        {"movie with no size", {}, false, movie(2, 3, 99, 99, false, false), {0, 0, 640, 0}, {2, 3, 320, 240}, false},
    };
    auto renderer = make();
    start(*renderer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gpu.publishedDisplay.startX = c.gpuArea[0];
        gpu.publishedDisplay.startY = c.gpuArea[1];
        gpu.publishedDisplay.width = c.gpuArea[2];
        gpu.publishedDisplay.height = c.gpuArea[3];
        gpu.publishedDisplay.colour24 = c.gpuColour24;
        FrameInput input = consoleFrame();
        if (c.movie)
            input.movie = &*c.movie;
        input.pictureX = c.hostPicture[0];
        input.pictureY = c.hostPicture[1];
        input.pictureWidth = c.hostPicture[2];
        input.pictureHeight = c.hostPicture[3];
        renderer->takeFrame(input);
        const D3D11Renderer::Impl& impl = renderer->impl();
        EXPECT_EQ((std::array<int32_t, 4>{D3D11HubProbe::displayX(impl), D3D11HubProbe::displayY(impl),
                                          D3D11HubProbe::displayWidth(impl), D3D11HubProbe::displayHeight(impl)}),
                  c.display);
        EXPECT_EQ(D3D11HubProbe::displayColour24(impl), c.colour24);
        EXPECT_EQ(D3D11HubProbe::frameRecord(impl).movie(), c.movie.has_value());
        EXPECT_EQ(D3D11HubProbe::frameRecord(impl).consoleFrame(), !c.movie.has_value());
    }
}

TEST_F(D3D11FrameRoadTest, TheScaleIsAtLeastOneAndOnlyWhenAsked)
{
    struct Case {
        bool wide;
        float widen;
        float scale;
    };
    const Case cases[] = {{false, 2.0f, 1.0f}, {true, 0.5f, 1.0f}, {true, 1.0f, 1.0f}, {true, 1.5f, 1.5f}};
    auto renderer = make();
    start(*renderer);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wide << " " << c.widen);
        FrameInput input = consoleFrame();
        input.wide = c.wide;
        input.widen = c.widen;
        renderer->takeFrame(input);
        EXPECT_EQ(D3D11HubProbe::frameRecord(renderer->impl()).wideAsked(), c.wide);
        EXPECT_EQ(D3D11HubProbe::frameRecord(renderer->impl()).wideScale(), c.scale);
    }
}

TEST_F(D3D11FrameRoadTest, TheHostsPictureAndInterfaceAndTheHudTextAreKept)
{
    auto renderer = make();
    start(*renderer);
    int drawn = 0;
    const std::string text = "LAP 2/3";
    FrameInput input = consoleFrame();
    input.pictureX = -4;
    input.pictureY = 6;
    input.pictureWidth = 800;
    input.pictureHeight = 600;
    input.hostUiWidth = 1024;
    input.hostUiHeight = 768;
    input.offscreen = true;
    input.drawHostUi = [&drawn] { ++drawn; };
    input.hudText = &text;
    input.hudShown = true;
    renderer->takeFrame(input);
    const D3D11Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ((std::array<int32_t, 4>{D3D11HubProbe::hostPictureX(impl), D3D11HubProbe::hostPictureY(impl),
                                      D3D11HubProbe::hostPictureWidth(impl), D3D11HubProbe::hostPictureHeight(impl)}),
              (std::array<int32_t, 4>{-4, 6, 800, 600}));
    EXPECT_EQ(D3D11HubProbe::hostWidth(impl), 1024);
    EXPECT_EQ(D3D11HubProbe::hostHeight(impl), 768);
    EXPECT_TRUE(D3D11HubProbe::offscreen(impl));
    ASSERT_TRUE(D3D11HubProbe::drawHostUi(impl));
    D3D11HubProbe::drawHostUi(impl)();
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(D3D11HubProbe::scene(impl).hud.captionSet);
    EXPECT_EQ(D3D11HubProbe::scene(impl).hud.caption, "LAP 2/3");
    EXPECT_EQ(D3D11HubProbe::frameRecord(impl).number(), 7u);

    input.hudShown = false;
    renderer->takeFrame(input);
    EXPECT_FALSE(D3D11HubProbe::scene(impl).hud.captionSet);
    EXPECT_EQ(D3D11HubProbe::scene(impl).hud.caption, "");
}

TEST_F(D3D11FrameRoadTest, AnInputWithNeitherGpuNorMovieChangesNothingButTheMovieFlag)
{
    auto renderer = make();
    start(*renderer);
    FrameInput input;
    input.pictureWidth = 640;
    input.offscreen = true;
    renderer->takeFrame(input);
    const D3D11Renderer::Impl& impl = renderer->impl();
    EXPECT_FALSE(D3D11HubProbe::frameRecord(impl).movie());
    EXPECT_EQ(D3D11HubProbe::hostPictureWidth(impl), 0);
    EXPECT_FALSE(D3D11HubProbe::offscreen(impl));
    EXPECT_FALSE(D3D11HubProbe::frameRecord(impl).waiting());
    EXPECT_EQ(D3D11HubProbe::frameRecord(impl).framesBuilt(), 0u);
}

TEST_F(D3D11FrameRoadTest, OnlyAFrameWithACaptureOrAMovieIsBuilt)
{
    struct Case {
        const char* name;
        bool capture;
        bool movie;
        bool built;
    };
    const Case cases[] = {
        {"console without capture", false, false, false},
        {"console with capture", true, false, true},
        {"movie", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto renderer = make();
        start(*renderer);
        MoviePicture picture;
        FrameInput input = consoleFrame();
        if (!c.capture)
            input.capture = nullptr;
        if (c.movie)
            input.movie = &picture;
        if (c.capture && !c.movie)
            seedBefore(*renderer, input);
        renderer->takeFrame(input);
        EXPECT_EQ(D3D11HubProbe::frameRecord(renderer->impl()).framesBuilt(), c.built ? 1u : 0u);
        EXPECT_EQ(D3D11HubProbe::frameRecord(renderer->impl()).waiting(), c.built);
    }
}

TEST_F(D3D11FrameRoadTest, AQuietFrameIsCountedQuietAndDrawnAfterItsPresent)
{
    struct Case {
        const char* name;
        std::vector<DrawCmd> draws;
        bool quiet;
    };
    const Case cases[] = {
        {"nothing drawn", {}, true},
        {"a fill outside the display", {fillAt(0, 256, 320, 240)}, true},
        {"a fill on the display", {fillAt(0, 0, 16, 16)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto renderer = make();
        start(*renderer);
        renderer->setModernWorld(true);
        renderer->present(PresentAsk{}); // the paced chain, made at the end of this frame
        D3D11Renderer::Impl& impl = renderer->impl();
        ASSERT_TRUE(D3D11HubProbe::gpuWait(impl).makeFrameQueries(D3D11HubProbe::device(impl).get()));
        gpu.publishedDraws = c.draws;
        seedBefore(*renderer, consoleFrame());
        renderer->takeFrame(consoleFrame());
        EXPECT_EQ(D3D11HubProbe::frameRecord(impl).quiet(), c.quiet);

        EXPECT_TRUE(renderer->prerender(PresentAsk{}));
        EXPECT_EQ(D3D11HubProbe::frameRecord(impl).quietFrames(), c.quiet ? 1u : 0u);
        EXPECT_EQ(D3D11HubProbe::frameRecord(impl).drawnFrames(), c.quiet ? 0u : 1u);
        EXPECT_EQ(D3D11HubProbe::frameRecord(impl).drawAfterPresent(), c.quiet);

        // The present marks the frame's end; a frame drawn after it marks that drawing too.
        const uint64_t marked = D3D11HubProbe::gpuWait(impl).framesMarked;
        renderer->present(PresentAsk{});
        EXPECT_EQ(D3D11HubProbe::gpuWait(impl).framesMarked - marked, c.quiet ? 2u : 1u);
        // The present's record holds the time of each part of the frame it presented, its
        // draw before or after the present alike: none is left unmeasured at 0.
        const PresentTimings::FrameTimes* times = D3D11HubProbe::presentTimings(impl).newest();
        ASSERT_NE(times, nullptr);
        using Phase = PresentTimings::Phase;
        for (const Phase phase : {Phase::Build, Phase::Textures, Phase::Draw, Phase::ScanOut, Phase::Present})
            EXPECT_GT(times->phases[size_t(phase)], 0.0) << "phase " << size_t(phase);
    }
}

TEST_F(D3D11FrameRoadTest, ADrawnFrameHandsItsModelPosesToTheNext)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    ObjectList& objects = D3D11HubProbe::scene(impl).stageTake.objects;
    std::vector<ResolvedModel> models(1);
    models[0].identity = 7;
    models[0].position[0] = 3.0;
    objects.dropPlaced();
    objects.carryPoses(models, 1, nullptr);

    gpu.publishedDraws = {fillAt(0, 0, 16, 16)};
    seedBefore(*renderer, consoleFrame());
    renderer->takeFrame(consoleFrame());
    ASSERT_TRUE(renderer->prerender(PresentAsk{}));
    EXPECT_EQ(objects.counts().framesDrawn, 1u);
    EXPECT_FALSE(objects.built());
    objects.dropPlaced();
    objects.carryPoses(models, 2, nullptr);
    EXPECT_TRUE(models[0].hasPrevious) << "the drawn pose is carried";
    EXPECT_EQ(models[0].previousPosition[0], 3.0);

    // A frame that builds no poses leaves the drawn ones as they are.
    renderer->present(PresentAsk{});
    objects.dropPlaced();
    renderer->takeFrame(consoleFrame());
    ASSERT_TRUE(renderer->prerender(PresentAsk{}));
    EXPECT_EQ(objects.counts().framesDrawn, 1u);
}

// A quiet frame is drawn after its present: the poses its models are drawn at are handed
// on all the same.
TEST_F(D3D11FrameRoadTest, AQuietFrameHandsItsModelPosesOnAfterItsPresent)
{
    auto renderer = make();
    start(*renderer);
    renderer->setModernWorld(true);
    renderer->present(PresentAsk{});
    D3D11Renderer::Impl& impl = renderer->impl();
    ObjectList& objects = D3D11HubProbe::scene(impl).stageTake.objects;
    std::vector<ResolvedModel> models(1);
    models[0].identity = 7;
    objects.dropPlaced();
    objects.carryPoses(models, 1, nullptr);

    gpu.publishedDraws = {};
    seedBefore(*renderer, consoleFrame());
    renderer->takeFrame(consoleFrame());
    ASSERT_TRUE(D3D11HubProbe::frameRecord(impl).quiet());
    ASSERT_TRUE(renderer->prerender(PresentAsk{}));
    EXPECT_EQ(objects.counts().framesDrawn, 0u) << "not drawn before its present";
    renderer->present(PresentAsk{});
    EXPECT_EQ(objects.counts().framesDrawn, 1u);
    EXPECT_FALSE(objects.built());
    EXPECT_EQ(objects.keptCount(), 1u);
}

TEST_F(D3D11FrameRoadTest, PresentWithNoNewFrameStillEndsTheFrameAndPresents)
{
    auto renderer = make();
    start(*renderer);
    renderer->present(PresentAsk{});
    renderer->present(PresentAsk{});
    const D3D11Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(D3D11HubProbe::chain(impl).swapChain()->presents(), 2u);
    EXPECT_EQ(D3D11HubProbe::frameRecord(impl).drawnFrames() + D3D11HubProbe::frameRecord(impl).quietFrames(), 0u);
    EXPECT_EQ(D3D11HubProbe::gpuTiming(impl).framesIssued(), 2u);
}

TEST_F(D3D11FrameRoadTest, PresentRightAfterPrerenderDoesNotDrawAgain)
{
    auto renderer = make();
    start(*renderer);
    gpu.publishedDraws = {fillAt(0, 0, 320, 240)};
    seedBefore(*renderer, consoleFrame());
    renderer->takeFrame(consoleFrame());
    EXPECT_TRUE(renderer->prerender(PresentAsk{}));
    EXPECT_TRUE(renderer->prerender(PresentAsk{}));
    const D3D11Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(D3D11HubProbe::gpuTiming(impl).framesIssued(), 1u);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D11HubProbe::frameRecord(impl).drawnFrames(), 1u);
    EXPECT_EQ(D3D11HubProbe::gpuTiming(impl).framesIssued(), 1u);
    EXPECT_EQ(D3D11HubProbe::chain(impl).swapChain()->presents(), 1u);
    EXPECT_FALSE(D3D11HubProbe::frameRecord(impl).endedForPresent());
}

TEST_F(D3D11FrameRoadTest, AFrameFromAnotherThreadLeavesTheWindowAlone)
{
    for (const bool otherThread : {true, false}) {
        SCOPED_TRACE(otherThread ? "another thread" : "the window's thread");
        auto renderer = make();
        start(*renderer);
        int32_t width = 0, height = 0;
        D3D11HubProbe::presentWindow(renderer->impl()).clientSize(width, height);
        const plat::Rect before = window.rect();
        window.moveTo({before.left, before.top, before.right + 80, before.bottom + 60});
        FrameInput input = consoleFrame();
        input.otherThread = otherThread;
        seedBefore(*renderer, input);
        renderer->takeFrame(input);
        int32_t nowWidth = 0, nowHeight = 0;
        D3D11HubProbe::presentWindow(renderer->impl()).clientSize(nowWidth, nowHeight);
        EXPECT_EQ(nowWidth, otherThread ? width : width + 80);
        EXPECT_EQ(nowHeight, otherThread ? height : height + 60);
        EXPECT_EQ(D3D11HubProbe::frameRecord(renderer->impl()).framesBuilt(), 1u);
        window.moveTo(before);
    }
}

TEST_F(D3D11FrameRoadTest, ALostDeviceMakesTheFrameRoadDoNothing)
{
    auto renderer = make();
    start(*renderer);
    renderer->present(PresentAsk{});
    D3D11HubProbe::device(renderer->impl())->shared()->remove(gfx::Result::DeviceHung);
    renderer->present(PresentAsk{});
    const D3D11Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(impl.deviceLost());
    const uint64_t presents = D3D11HubProbe::chain(impl).swapChain()->presents();

    gpu.publishedDisplay.width = 256;
    renderer->takeFrame(consoleFrame());
    EXPECT_EQ(D3D11HubProbe::frameRecord(impl).framesBuilt(), 0u);
    EXPECT_EQ(D3D11HubProbe::displayWidth(impl), 320);
    EXPECT_FALSE(renderer->prerender(PresentAsk{}));
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D11HubProbe::chain(impl).swapChain()->presents(), presents);
    EXPECT_EQ(D3D11HubProbe::frameRecord(impl).drawnFrames() + D3D11HubProbe::frameRecord(impl).quietFrames(), 0u);
}

TEST(QuietFrameTest, AFrameIsQuietOnlyWhenNothingLandsOnTheDisplay)
{
    struct Case {
        const char* name;
        bool hasGpu;
        bool colour24;
        uint16_t areaWidth;
        LedgerRect world;
        std::vector<DrawCmd> draws;
        bool quiet;
    };
    const LedgerRect none{};
    const Case cases[] = {
        {"no GPU", false, false, 320, none, {}, false},
        {"nothing drawn", true, false, 320, none, {}, true},
        {"24-bit display", true, true, 320, none, {}, false},
        {"display area of no width", true, false, 0, none, {}, false},
        {"world over the display", true, false, 320, {100, 100, 200, 200}, {}, false},
        {"world of no area over the display", true, false, 320, {100, 100, 100, 200}, {}, true},
        {"world beside the display", true, false, 320, {320, 0, 640, 240}, {}, true},
        {"world touching the display's edge", true, false, 320, {0, 240, 320, 480}, {}, true},
        {"a fill on the display", true, false, 320, none, {fillAt(300, 200, 40, 40)}, false},
        {"a fill beside the display", true, false, 320, none, {fillAt(320, 0, 40, 40)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gpu gpu;
        gpu.publishedDisplay.width = c.areaWidth;
        gpu.publishedDisplay.colour24 = c.colour24;
        gpu.publishedDraws = c.draws;
        EXPECT_EQ(isQuietFrame(c.hasGpu ? &gpu : nullptr, {0, 0, 320, 240}, c.world), c.quiet);
    }
}

TEST_F(D3D11FrameRoadTest, TheSunShowStagesFollowTheSunOfThePictureOnDisplay)
{
    struct Case {
        const char* name;
        SunMode sunMode;
        LedgerRect held;
        SunBodyRecord sun;
        bool shafts;
    };
    const LedgerRect display{0, 0, 320, 240};
    const Case cases[] = {
        {"sun of the shown picture", SunMode::advanced, display, {true, 160.0f, 100.0f, 1.0f}, true},
        {"not the advanced sun", SunMode::game, display, {true, 160.0f, 100.0f, 1.0f}, false},
        {"sun not drawn", SunMode::advanced, display, {false, 160.0f, 100.0f, 1.0f}, false},
        {"sun below the display's rows", SunMode::advanced, display, {true, 160.0f, 240.0f, 1.0f}, false},
        {"picture held elsewhere", SunMode::advanced, {0, 256, 320, 496}, {true, 160.0f, 100.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        D3D11HubProbe::options(impl).sunMode = c.sunMode;
        // The seed takes video memory afresh, so the picture is held from after it.
        seedBefore(*renderer, consoleFrame());
        D3D11HubProbe::scene(impl).ledger.pictures.note(c.held, 5);
        D3D11HubProbe::scene(impl).sunBodies.keep(5, c.sun);
        renderer->takeFrame(consoleFrame());
        EXPECT_TRUE(renderer->prerender(PresentAsk{}));
        EXPECT_EQ(D3D11HubProbe::showStages(impl).shafts, c.shafts);
        EXPECT_EQ(D3D11HubProbe::showStages(impl).layer, c.shafts);
    }
}

class ViewTitle final : public TitleModule {
public:
    explicit ViewTitle(bool gives) : gives(gives) {}
    bool fixedView(std::array<float, 5>& view) override
    {
        handed = view;
        if (gives)
            view = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
        return gives;
    }

    bool gives;
    std::array<float, 5> handed{};
};

TEST_F(D3D11FrameRoadTest, TheFixedViewIsTheTitlesWhenItGivesOne)
{
    const std::array<float, 5> unset{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    {
        auto renderer = make();
        EXPECT_FALSE(D3D11HubProbe::scene(renderer->impl()).hasFixedView);
        EXPECT_EQ(D3D11HubProbe::scene(renderer->impl()).fixedView, unset);
    }
    {
        TitleModule silent;
        D3D11Renderer renderer(std::make_unique<MapSettings>(std::map<std::string, std::string>{}), nullptr, &silent,
                               shaders);
        EXPECT_FALSE(D3D11HubProbe::scene(renderer.impl()).hasFixedView);
        EXPECT_EQ(D3D11HubProbe::scene(renderer.impl()).fixedView, unset);
    }
    for (const bool gives : {false, true}) {
        SCOPED_TRACE(gives ? "gives one" : "gives none");
        ViewTitle title(gives);
        D3D11Renderer renderer(std::make_unique<MapSettings>(std::map<std::string, std::string>{}), nullptr, &title,
                               shaders);
        EXPECT_EQ(title.handed, unset);
        EXPECT_EQ(D3D11HubProbe::scene(renderer.impl()).hasFixedView, gives);
        EXPECT_EQ(D3D11HubProbe::scene(renderer.impl()).fixedView,
                  gives ? (std::array<float, 5>{1, 2, 3, 4, 5}) : unset);
        EXPECT_EQ(D3D11HubProbe::scene(renderer.impl()).title, &title);
        EXPECT_EQ(D3D11HubProbe::scene(renderer.impl()).hud.title, &title);
    }
}

TEST_F(D3D11FrameRoadTest, TheSceneResolveReadsTheRenderersOptionsAndCaps)
{
    auto renderer = make();
    const D3D11Renderer::Impl& impl = renderer->impl();
    const SceneResolve& scene = D3D11HubProbe::scene(impl);
    EXPECT_EQ(scene.options, &D3D11HubProbe::options(impl));
    EXPECT_EQ(scene.fog.options, &D3D11HubProbe::options(impl));
    EXPECT_EQ(scene.folderFog.options, &D3D11HubProbe::options(impl));
    EXPECT_EQ(scene.atmosphere.options, &D3D11HubProbe::options(impl));
    EXPECT_EQ(scene.hud.settings, &D3D11HubProbe::options(impl));
    EXPECT_EQ(scene.title, nullptr);
    // As Direct3D 12's but for the engine's own sky.
    EXPECT_EQ(scene.caps.skyRecolour, 1);
    EXPECT_EQ(scene.caps.engineSky, 0);
    EXPECT_EQ(scene.caps.fogComposite, 1);
    EXPECT_EQ(scene.caps.maxModels, 127u);
    EXPECT_EQ(scene.caps.lines, 1);
    EXPECT_EQ(scene.caps.modelShadows, 4);
    EXPECT_EQ(scene.caps.insets, 1);
}

// With modern.lines asking for strips, the console's line is drawn as one strip along it
// (two triangles) rather than the line unit's steps, a quad a pixel.
TEST_F(D3D11FrameRoadTest, ALineIsDrawnAsAStripWhenTheSettingsAskForStrips)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).modernLines = true;
    DrawCmd line;
    line.kind = DrawCmd::line;
    line.vertexCount = 2;
    line.vertices[0] = {10, 20, 0xFF, 0, 0};
    line.vertices[1] = {110, 20, 0xFF, 0, 0};
    line.areaX2 = 319;
    line.areaY2 = 239;
    gpu.publishedDraws = {line};
    seedBefore(*renderer, consoleFrame());
    renderer->takeFrame(consoleFrame());
    ASSERT_TRUE(renderer->prerender(PresentAsk{}));
    uint32_t lineVertices = 0;
    for (const ConsoleBatch& batch : D3D11HubProbe::builder(impl).batches)
        lineVertices += batch.batchKind == BatchKind::draw ? batch.vertexCount : 0;
    EXPECT_EQ(lineVertices, 6u);

    const std::vector<uint8_t> mirror = test::readBackLevel0(
        *D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl), *D3D11HubProbe::planes(impl).made().mirror, 4);
    const auto at = [&mirror](uint32_t x, uint32_t y) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, mirror.data() + (size_t(y) * 1024 + x) * 4, 4);
        return pixel & 0xFFFFFFu;
    };
    // The strip runs from the first pixel's centre to the last's, a pixel wide.
    for (uint32_t x : {20u, 60u, 100u})
        EXPECT_EQ(at(x, 20), 0xFF0000u) << x;
    EXPECT_NE(at(60, 22), 0xFF0000u);
}

} // namespace
} // namespace qv
