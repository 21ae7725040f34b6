// The frame's later steps on lavapipe: a frame's picture of its own placed into the mirror
// where the title drew its world, the world drawn in radiance placed into its composed picture
// and the mirror alike, and the world's models handed to the model pass at their batch; the
// blit block the placement reads the picture by.
#include "base/format_text.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/d3d12_picture_pixels.h"
#include "render/d3d12/d3d12_renderer_rig.h"
#include "render/d3d12/model/d3d12_model_asset_fixture.h"
#include "render/frame/console_rect_fixture.h"

#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/steps/d3d12_mirror_pictures.h"
#include "render/frame/console_batch.h"
#include "render/model_pass/model_frame_views.h"
#include "world/atmosphere/atmo_constants.h"
#include "world/stage/stage_frame.h"

#include <cstdlib>
#include <cstring>

namespace qv::test {
namespace {

ConsoleBatch modelsMarker(uint32_t sequence)
{
    ConsoleBatch marker;
    marker.batchKind = BatchKind::marker;
    marker.sequence = sequence;
    return marker;
}

class D3D12MirrorPictureTest : public D3D12RendererRig {
protected:
    // The modern world on a stage with no ground, over a white mirror: a frame whose world
    // lies in `world` draws a red fill from (x, y), 48 pixels a side, and the models' marker.
    D3D12Renderer::Impl& drawRedFill(const LedgerRect& world, int32_t x, int32_t y)
    {
        RendererOptions options;
        options.terrainMode = TerrainMode::modern;
        renderer = make({}, {}, options);
        start(*renderer);
        D3D12Renderer::Impl& impl = renderer->impl();
        D3D12HubProbe::planes(impl).setOptions(options);
        D3D12HubProbe::resolve(impl).noGroundFolder = true;
        D3D12HubProbe::worldRect(impl) = world;
        const float white[4] = {1, 1, 1, 1};
        D3D12HubProbe::gpu(impl).openCommandList();
        clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::planes(impl).vramMirror, white);
        addRectangle(D3D12HubProbe::builder(impl), BatchKind::fill, x, y, x + 48, y + 48, 0x000000FF).sequence = 0;
        D3D12HubProbe::builder(impl).batches.push_back(modelsMarker(1));
        D3D12HubProbe::builder(impl).mainView.count = 1; // the marker, as the builder counts the world's batches
        ++D3D12HubProbe::framesHooked(impl);
        impl.drawFrame();
        return impl;
    }

    std::unique_ptr<D3D12Renderer> renderer;
};

// The modern world on a stage with no ground draws into a picture of its own over the
// world's rectangle; at the frame's end the picture lands in the mirror over the display
// area and nowhere else.
TEST_F(D3D12MirrorPictureTest, AFramesOwnPictureIsPlacedInTheMirrorOverTheDisplayArea)
{
    D3D12Renderer::Impl& impl = drawRedFill({0, 0, 320, 240}, 16, 16);
    ASSERT_TRUE(D3D12HubProbe::frameDestination(impl).ownPicture) << "the plan gives the frame a picture of its own";
    EXPECT_FALSE(D3D12HubProbe::frameDestination(impl).linear);
    EXPECT_EQ(D3D12HubProbe::frameWalk(impl).commandMap(), "s.");
    EXPECT_EQ(D3D12HubProbe::picturesPlaced(impl), 1u);
    EXPECT_FALSE(D3D12HubProbe::pictureToPlace(impl)) << "once a frame";
    EXPECT_EQ(D3D12HubProbe::modelViews(impl).worldText(), "no model placed this frame");
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;

    D3D12Texture& mirror = D3D12HubProbe::planes(impl).vramMirror;
    EXPECT_EQ(picturePixelAt(impl, mirror, 40, 40), 0xFF0000u) << "the fill, drawn into the picture";
    EXPECT_EQ(picturePixelAt(impl, mirror, 200, 200), 0x000000u) << "the picture's cleared black";
    EXPECT_EQ(picturePixelAt(impl, mirror, 319, 239), 0x000000u) << "to the display area's last pixel";
    EXPECT_EQ(picturePixelAt(impl, mirror, 320, 100), 0xFFFFFFu) << "and not past it";
    EXPECT_EQ(picturePixelAt(impl, mirror, 600, 400), 0xFFFFFFu);
    D3D12Texture& slot = D3D12HubProbe::pictureTargets(impl).slots[D3D12HubProbe::frameDestination(impl).slot].colour;
    EXPECT_EQ(picturePixelAt(impl, slot, 40, 40), 0xFF0000u) << "the picture itself holds the fill";
}

// A title drawing into the buffer off display: the picture of its world lands in the mirror
// over the world's rectangle, where the display turns a refresh later, and the display's
// rectangle keeps what it showed.
TEST_F(D3D12MirrorPictureTest, APictureOfAWorldOffTheDisplayIsPlacedOverTheWorldsRectangle)
{
    D3D12Renderer::Impl& impl = drawRedFill({0, 256, 320, 496}, 16, 272); // the display at 0,0
    EXPECT_EQ(D3D12HubProbe::display(impl).y, 0);
    ASSERT_TRUE(D3D12HubProbe::frameDestination(impl).ownPicture);
    EXPECT_EQ(D3D12HubProbe::picturesPlaced(impl), 1u);
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;

    D3D12Texture& mirror = D3D12HubProbe::planes(impl).vramMirror;
    EXPECT_EQ(picturePixelAt(impl, mirror, 40, 296), 0xFF0000u) << "the fill, where the title drew it";
    EXPECT_EQ(picturePixelAt(impl, mirror, 200, 450), 0x000000u) << "the picture's cleared black";
    EXPECT_EQ(picturePixelAt(impl, mirror, 40, 40), 0xFFFFFFu) << "the display's rectangle untouched";
    EXPECT_EQ(picturePixelAt(impl, mirror, 200, 200), 0xFFFFFFu);
}

// A frame built over one never drawn shows its own world's rectangle; one that has no world
// keeps the display's.
TEST_F(D3D12MirrorPictureTest, AFrameBuiltOverOneNeverDrawnShowsItsOwnWorld)
{
    renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::display(impl).x = 0;
    D3D12HubProbe::display(impl).y = 0;
    D3D12HubProbe::display(impl).width = 320;
    D3D12HubProbe::display(impl).height = 240;
    D3D12HubProbe::worldRect(impl) = {};
    impl.showOwnWorld();
    EXPECT_EQ(D3D12HubProbe::display(impl).y, 0) << "no world: the display stays";
    D3D12HubProbe::worldRect(impl) = {0, 256, 320, 496};
    impl.showOwnWorld();
    EXPECT_EQ(D3D12HubProbe::display(impl).x, 0);
    EXPECT_EQ(D3D12HubProbe::display(impl).y, 256);
    EXPECT_EQ(D3D12HubProbe::display(impl).width, 320) << "the display's size is kept";
    EXPECT_EQ(D3D12HubProbe::display(impl).height, 240);
}

// The world drawn in radiance goes through the display mapping into its composed picture
// and into the mirror at the display area, the same pixels in both.
TEST_F(D3D12MirrorPictureTest, TheWorldInRadianceIsPlacedIntoItsPictureAndTheMirrorAlike)
{
    renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl).ensurePictureTargets(320, 240, true))
        << D3D12HubProbe::pictureTargets(impl).set.error;
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl).ensurePictureSlot(0, 320, 240, true))
        << D3D12HubProbe::pictureTargets(impl).set.error;
    D3D12PictureSlot& slot = D3D12HubProbe::pictureTargets(impl).slots[0];
    ASSERT_TRUE(slot.linearColour.resource && slot.colour.resource);
    D3D12HubProbe::gpu(impl).openCommandList();
    const float grey[4] = {0.25f, 0.5f, 0.75f, 1}, white[4] = {1, 1, 1, 1};
    clearColourTarget(D3D12HubProbe::gpu(impl), slot.linearColour, grey);
    clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::planes(impl).vramMirror, white);
    // The view record's grade: the world's light shown at an exposure of one.
    AtmoConstants atmo;
    atmo.atmoGrade = {1, 1, 1, 1};
    std::memcpy(D3D12HubProbe::viewConstants(impl).data(), &atmo, sizeof atmo);
    D3D12HubProbe::frameDestination(impl).ownPicture = true;
    D3D12HubProbe::frameDestination(impl).linear = true;
    D3D12HubProbe::frameDestination(impl).pictureMap.targetWidth = 320;
    D3D12HubProbe::frameDestination(impl).pictureMap.targetHeight = 240;
    D3D12HubProbe::frameDestination(impl).pictureMap.width = 320;
    D3D12HubProbe::frameDestination(impl).pictureMap.height = 240;
    D3D12HubProbe::frameRadiance(impl) = false;
    impl.finishWorldStep(false);
    EXPECT_EQ(D3D12HubProbe::worldsPlaced(impl), 0u) << "a frame not drawn in radiance places no world";

    // No picture of the frame's own is to be placed: the mirror takes the world itself,
    // though no record follows.
    D3D12HubProbe::frameRadiance(impl) = true;
    impl.finishWorldStep(false);
    EXPECT_EQ(D3D12HubProbe::worldsPlaced(impl), 1u);
    EXPECT_FALSE(D3D12HubProbe::frameRadiance(impl));
    impl.finishWorldStep(true);
    EXPECT_EQ(D3D12HubProbe::worldsPlaced(impl), 1u) << "once a frame";
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;

    const uint32_t placed = picturePixelAt(impl, slot.colour, 100, 100);
    EXPECT_NE(placed, 0x000000u) << "the world's light, mapped for display";
    EXPECT_EQ(picturePixelAt(impl, slot.colour, 0, 0), placed);
    EXPECT_EQ(picturePixelAt(impl, D3D12HubProbe::planes(impl).vramMirror, 100, 100), placed)
        << "the mirror shows the same picture";
    EXPECT_EQ(picturePixelAt(impl, D3D12HubProbe::planes(impl).vramMirror, 400, 100), 0xFFFFFFu)
        << "only over the display area";

    // With its picture still to be placed and no record after the world, the mirror is left
    // to that placement: the same rectangle, the same pixels, one draw where two were.
    D3D12HubProbe::gpu(impl).openCommandList();
    clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::planes(impl).vramMirror, white);
    clearColourTarget(D3D12HubProbe::gpu(impl), slot.colour, white);
    D3D12HubProbe::pictureToPlace(impl) = true;
    D3D12HubProbe::frameRadiance(impl) = true;
    const uint64_t drawsBefore = D3D12HubProbe::drawState(impl).draws;
    impl.finishWorldStep(false);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).draws - drawsBefore, 1u);
    EXPECT_EQ(picturePixelAt(impl, slot.colour, 100, 100), placed);
    EXPECT_EQ(picturePixelAt(impl, D3D12HubProbe::planes(impl).vramMirror, 100, 100), 0xFFFFFFu)
        << "nothing drawn into the mirror before the picture is placed";
    D3D12HubProbe::gpu(impl).openCommandList();
    impl.placePictureInMirror();
    EXPECT_EQ(picturePixelAt(impl, D3D12HubProbe::planes(impl).vramMirror, 100, 100), placed)
        << "the placed picture shows what the world's own draw would have";
    EXPECT_EQ(picturePixelAt(impl, D3D12HubProbe::planes(impl).vramMirror, 319, 239), placed);
    EXPECT_EQ(picturePixelAt(impl, D3D12HubProbe::planes(impl).vramMirror, 400, 100), 0xFFFFFFu);

    // A record after the world may read or draw over the mirror first: it takes the world.
    D3D12HubProbe::gpu(impl).openCommandList();
    clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::planes(impl).vramMirror, white);
    D3D12HubProbe::pictureToPlace(impl) = true;
    D3D12HubProbe::frameRadiance(impl) = true;
    impl.finishWorldStep(true);
    EXPECT_EQ(picturePixelAt(impl, D3D12HubProbe::planes(impl).vramMirror, 100, 100), placed);
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
}

TEST(D3D12MirrorBlitTest, TheDisplayAreaIsReadFromThePictureByItsMap)
{
    struct Case {
        DisplayMap map;
        LedgerRect area;
        std::array<float, 4> expected;
    };
    DisplayMap display; // shows (0, 0) to (320, 240) one pixel a pixel
    display.width = 320;
    display.height = 240;
    display.targetWidth = 320;
    display.targetHeight = 240;
    DisplayMap wider = display; // a picture of the area and as much again to its right
    wider.width = 640;
    wider.targetWidth = 640;
    DisplayMap moved = display; // a picture of the area from (16, 8)
    moved.originX = 16;
    moved.originY = 8;
    const Case cases[] = {
        {display, {0, 0, 320, 240}, {0, 0, 1024, 512}},
        {wider, {0, 0, 320, 240}, {0, 0, 512, 512}},
        {moved, {16, 8, 336, 248}, {0, 0, 1024, 512}},
        {display, {32, 24, 192, 144}, {102.4f, 51.2f, 512, 256}},
    };
    for (const Case& c : cases) {
        const std::array<float, 4> got = mirrorBlitRect(c.map, c.area);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-3f) << c.area.x0 << "," << c.area.y0 << " word " << i;
    }
}

using D3D12WorldModelsTest = D3D12RendererRig;

// A quad four units ahead of the camera, two wide: the world's models step hands it to the
// model pass at the models' marker, once a frame, and it lands where it projects.
TEST_F(D3D12WorldModelsTest, TheWorldsModelsAreDrawnAtTheirMarkerOnceAFrame)
{
    RendererOptions options;
    options.depth = true;
    auto renderer = make({}, {}, options);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::planes(impl).setOptions(options);
    aimModelCamera(D3D12HubProbe::modelCamera(impl));
    testing::internal::CaptureStdout();

    // No model placed: the step says so and draws nothing.
    D3D12HubProbe::builder(impl).batches = {modelsMarker(0)};
    D3D12HubProbe::builder(impl).mainView.count = 1; // the marker, as the builder counts the world's batches
    ++D3D12HubProbe::framesHooked(impl);
    ++D3D12HubProbe::framesBuilt(impl);
    impl.drawFrame();
    EXPECT_EQ(D3D12HubProbe::modelViews(impl).worldText(), "no model placed this frame");
    EXPECT_TRUE(D3D12HubProbe::modelViews(impl).worldTaken());

    const QuadAhead quad;
    // The host's object models, as the frame took them: one, at its place (the eye's).
    D3D12HubProbe::objectModels(impl).placed.resize(1);
    D3D12HubProbe::objectModels(impl).placed[0].asset = &quad.asset.view;
    D3D12HubProbe::objectModels(impl).placed[0].shadowLevel =
        3; // past the quad's one level: its shadow is drawn from level 0
    D3D12HubProbe::objectModels(impl).changed();

    D3D12HubProbe::builder(impl).batches = {modelsMarker(0), modelsMarker(1)};
    D3D12HubProbe::builder(impl).mainView.count = 2;
    ++D3D12HubProbe::framesHooked(impl);
    ++D3D12HubProbe::framesBuilt(impl);
    impl.drawFrame();
    ASSERT_NE(D3D12HubProbe::models(impl), nullptr);
    const ModelPassOutcome& world = D3D12HubProbe::models(impl)->state().world;
    EXPECT_TRUE(world.drew) << world.reason << " / " << D3D12HubProbe::modelViews(impl).worldText();
    EXPECT_EQ(world.instances, 1u) << "two markers, one run";
    EXPECT_EQ(D3D12HubProbe::models(impl)->state().refusedDraws, 0u)
        << D3D12HubProbe::models(impl)->state().lastRefusal;
    EXPECT_TRUE(D3D12HubProbe::modelViews(impl).wroteDepth());
    // The world's depth, resolved after the models, holds the quad where it projects (50
    // pixels each way around the centre) and the empty depth elsewhere.
    ASSERT_TRUE(D3D12HubProbe::sceneDepth(impl).ranThisFrame);
    D3D12Texture& depth = D3D12HubProbe::sceneDepth(impl).target;
    const uint32_t empty = picturePixelAt(impl, depth, 20, 20);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(picturePixelAt(impl, depth, 160, 120), empty) << "the quad covers the picture's centre";
    EXPECT_NE(picturePixelAt(impl, depth, 125, 85), empty);
    EXPECT_EQ(picturePixelAt(impl, depth, 100, 120), empty) << "and not past its edge";
    EXPECT_EQ(picturePixelAt(impl, depth, 300, 220), empty);

    // An inset past the frame's list is ignored; one the frame has, without models, says so.
    impl.drawInsetModels(0);
    EXPECT_EQ(D3D12HubProbe::modelViews(impl).insetLine(), "");
    D3D12HubProbe::resolve(impl).stage.insets.resize(1);
    StageInset& mirror = D3D12HubProbe::resolve(impl).stage.insets[0];
    mirror.name = "mirror";
    // Over the whole display, seen as the world is, with a lamp streak the stage's bodies
    // left in its view: the inset draws the model and the streak over its picture.
    mirror.x1 = 320;
    mirror.y1 = 240;
    mirror.lens = 200;
    mirror.centreX = 160;
    mirror.centreY = 120;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(std::begin(identity), std::end(identity), mirror.camera.rotation);
    StreakWorldQuad& streak = mirror.streakQuads.emplace_back();
    const double corners[4][3] = {{-1, -1, 3}, {1, -1, 3}, {-1, 1, 3}, {1, 1, 3}};
    for (size_t c = 0; c < 4; ++c)
        for (size_t k = 0; k < 3; ++k) {
            streak.corners[c][k] = corners[c][k];
            streak.colours[c][k] = 0.5f;
        }
    testing::internal::CaptureStdout();
    impl.drawInsetModels(0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(D3D12HubProbe::modelViews(impl).insetLine(), "mirror: 1 models, 1 quads");
    // The models topic ends with the frame's insets and the last one's placement.
    const std::string topic = renderer->info("models");
    ASSERT_NE(D3D12HubProbe::maker(impl).executor(), nullptr);
    const plat::gfx::VideoMemoryInfo local = D3D12HubProbe::maker(impl).executor()->videoMemory(
        plat::gfx::MemorySegment::Local);
    EXPECT_TRUE(topic.ends_with("\n  insets: 1, the last mirror: 1 models, 1 quads; their sky the backdrop's colour\n"))
        << topic;
    EXPECT_EQ(topic.find("no model placed this frame"), std::string::npos) << "the main view placed one";
    // The pass's counts are the frame's: its one call shaded, its one copy on the device,
    // the sky captured once, its shadow drawn from the level the settings fix.
    EXPECT_NE(topic.find(" 1 shadow calls into 1 slice of 4096x4096 (an array of 4) (from level 0)\n  cpu, ms a "
                         "frame recording each part, over the "),
              std::string::npos)
        << topic;
    EXPECT_NE(topic.find(", models environment "), std::string::npos) << topic;
    EXPECT_EQ(renderer->info("models").find("  cpu, ms a frame"), std::string::npos)
        << "the parts were read: no frame drawn since";
    EXPECT_NE(topic.find("\n  shaded: 1 opaque call (the first model 1), 0 see-through\n"), std::string::npos) << topic;
    EXPECT_NE(topic.find("\n  path tracing: off (renderer.path_tracing)\n  memory: 1 asset, streams 0.0 MB, textures "
                         "0.0 MB (0 BC7, 0 BC5, 0 RGBA8); "),
              std::string::npos)
        << topic;
    EXPECT_NE(topic.find("\n    model 1: streams 0.0 MB, textures 0.0 MB\n"), std::string::npos) << topic;
    // The adapter the device's identifier finds tells what the executor holds for the device,
    // of the budget its Vulkan device gives.
    EXPECT_GT(local.currentUsage, 0u);
    EXPECT_GT(local.budget, local.currentUsage);
    EXPECT_NE(topic.find(strprintf("; this process uses %.0f MB of the adapter's %.0f MB budget\n    the occlusion",
                                   double(local.currentUsage) / 1048576.0, double(local.budget) / 1048576.0)),
              std::string::npos)
        << topic;
    // The memory paragraph is the pass's own: the array's four layers and its targets, the
    // occlusion's line with it.
    // The stage's look asks for the occlusion, so its half target is made and cleared.
    EXPECT_NE(topic.find("\n    the occlusion as made: the whole 0x0, the half 160x120, each kept; cleared first 2 "
                         "time(s) (another view's rectangle of an earlier picture in it, or new), the last at "
                         "picture 0, the half: new\n    model 1: "),
              std::string::npos)
        << topic;
    const size_t targets = topic.find("the pass's own targets ");
    ASSERT_NE(targets, std::string::npos);
    EXPECT_GE(std::atof(topic.c_str() + targets + 23), 4 * 64.0 + 1.5) << "the array's four layers and the tables";
    EXPECT_NE(topic.find("; the sky captured 1 time (key "), std::string::npos) << topic;
    mirror.streakQuads.clear();
    impl.drawInsetModels(0);
    EXPECT_EQ(D3D12HubProbe::modelViews(impl).insetLine(), "mirror: 1 models, 0 quads")
        << "none in its view, none drawn";
    D3D12HubProbe::objectModels(impl).clear();
    impl.drawInsetModels(0);
    EXPECT_EQ(D3D12HubProbe::modelViews(impl).insetLine(), "mirror: no model placed this frame");
    EXPECT_TRUE(renderer->info("models").ends_with("\n  insets: 1, the last mirror: no model placed this frame; their "
                                                   "sky the backdrop's colour\n"));
}

} // namespace
} // namespace qv::test
