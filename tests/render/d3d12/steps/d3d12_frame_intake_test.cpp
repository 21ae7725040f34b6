#include "render/d3d12/d3d12_renderer_rig.h"

#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "core/title_module.h"
#include "render/capture/scene_capture.h"
#include "render/d3d12/device/vram_picture.h"
#include "render/d3d12/model/d3d12_model_view.h"
#include "render/frame/staged_palette_title.h"
#include "render/frame_input.h"
#include "render/movie/film_texture_cases.h"
#include "render/movie/movie_fixtures.h"
#include "render/movie/movie_picture.h"
#include "render/pictures/sprite_profile.h"
#include "render/reports/round_sprites.h"
#include "world/stage/stage_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace qv::test {
namespace {

using D3D12FrameIntakeTest = D3D12RendererRig;

TEST(VramPictureTest, EachWordBecomesAPixelKeepingTheMaskInItsAlpha)
{
    struct Case {
        uint16_t word;
        uint32_t pixel;
    };
    const Case cases[] = {
        {0x7FFF, 0x80F8F8F8}, {0x8000, 0xFF000000}, {0x0000, 0x80000000}, {0x001F, 0x80F80000}, // red in the low bits
        {0x03E0, 0x8000F800},                                                                   // green
        {0xFC00, 0xFF0000F8}, // blue, with the mask bit
    };
    for (const Case& c : cases)
        EXPECT_EQ(vramWordPixel(c.word), c.pixel) << std::hex << c.word;
}

// A console machine's published frame and its capture, handed over frame by frame.
class FrameFeed {
public:
    FrameFeed() { console.publishedDisplay.enabled = true; }
    FrameInput next(uint64_t frame, bool withCapture = true)
    {
        FrameInput input;
        input.frame = frame;
        input.gpu = &console;
        input.capture = withCapture ? &capture : nullptr;
        return input;
    }

    Gpu console;
    SceneCapture capture;
};

TEST_F(D3D12FrameIntakeTest, TheStreamOfFramesDecidesBetweenBuildingAndRedrawingVideoMemory)
{
    FrameFeed feed; // outlives the renderer hooked on its capture
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    MoviePicture picture;

    // Each step: the frame input, then the redraws and built frames counted so far.
    struct Step {
        const char* what;
        uint64_t frame;
        bool capture;
        bool published;
        uint64_t redraws;
        uint64_t built;
    };
    const Step steps[] = {
        {"the first frame after start takes video memory whole", 10, true, true, 1, 0},
        {"the next frame number continues it", 11, true, true, 1, 1},
        {"and the next", 12, true, true, 1, 2},
        {"a skipped number breaks the stream", 14, true, true, 2, 2},
        {"a frame without a capture builds nothing", 15, false, true, 2, 2},
        {"and the frame after it is taken whole", 16, true, true, 3, 2},
        {"a picture of the host's is built without a console frame", 17, true, false, 3, 3},
        {"a picture of the host's breaks the stream too", 18, true, true, 4, 3},
        {"which then goes on", 19, true, true, 4, 4},
    };
    for (const Step& step : steps) {
        FrameInput input = feed.next(step.frame, step.capture);
        if (!step.published) {
            input.gpu = nullptr;
            input.movie = &picture;
        }
        renderer->takeFrame(input);
        EXPECT_EQ(D3D12HubProbe::redraws(impl), step.redraws) << step.what;
        EXPECT_EQ(D3D12HubProbe::framesBuilt(impl), step.built) << step.what;
        if (!step.published) {
            EXPECT_EQ(D3D12HubProbe::textureCache(impl).capture, nullptr)
                << "a frame without a console frame unhooks the cache";
        }
    }
    EXPECT_EQ(D3D12HubProbe::framesNeverDrawn(impl), 1u) << "two frames built with no present between them";
    renderer->present(PresentAsk{});
    renderer->takeFrame(feed.next(20));
    EXPECT_EQ(D3D12HubProbe::framesNeverDrawn(impl), 1u) << "the present drew the frame built";
}

TEST_F(D3D12FrameIntakeTest, TheRedrawMakesOnePictureOfVideoMemory)
{
    FrameFeed feed; // outlives the renderer hooked on its capture
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    uint16_t* vram = feed.console.vram.data();
    vram[0] = 0x7FFF;
    vram[1] = 0x8000;
    vram[511 * 1024 + 1023] = 0x801F;
    renderer->takeFrame(feed.next(1));
    ASSERT_EQ(D3D12HubProbe::images(impl).size(), 1u);
    D3D12Texture& picture = *D3D12HubProbe::images(impl)[0];
    EXPECT_EQ(picture.width, 1024u);
    EXPECT_EQ(picture.height, 512u);
    EXPECT_EQ(picture.format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(D3D12HubProbe::consoleWords(impl).changed().x0, 0u);
    EXPECT_EQ(D3D12HubProbe::consoleWords(impl).changed().x1, 1024u);
    EXPECT_EQ(D3D12HubProbe::consoleWords(impl).changed().y1, 512u);

    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    const auto pixelAt = [&](uint32_t x, uint32_t y) {
        uint32_t pixel = 0;
        EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(picture, x, y, 2, 1, bytes, pitch));
        std::memcpy(&pixel, bytes.data(), 4);
        return pixel;
    };
    EXPECT_EQ(pixelAt(0, 0), 0x80F8F8F8u);
    EXPECT_EQ(pixelAt(1, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(1022, 511), 0x80000000u) << "an untouched word";
    EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(picture, 1022, 511, 2, 1, bytes, pitch));
    uint32_t last = 0;
    std::memcpy(&last, bytes.data() + 4, 4);
    EXPECT_EQ(last, 0xFFF80000u);

    // A broken stream again: the old picture goes back to the pool, the new one replaces it.
    renderer->takeFrame(feed.next(5));
    EXPECT_EQ(D3D12HubProbe::images(impl).size(), 1u);
}

TEST_F(D3D12FrameIntakeTest, AFilmsFrameOnATextureIsMadeFromTheDecodedFrameOrFromTheConsolesTexelsUntilDecoded)
{
    for (const FilmTextureCase& c : kFilmTextureCases) {
        FilmOnATexture film(c.decodable);
        FrameFeed feed;
        RendererOptions options;
        options.modernMovies = true;
        auto renderer = make({}, {}, options, {}, &film.title());
        D3D12Renderer::Impl& impl = renderer->impl();
        start(*renderer);
        film.place(feed.capture.decodes, feed.console.vram.data());
        // The console's frame: the capture is hooked, then the console draws the box on a polygon.
        renderer->takeFrame(feed.next(1));
        feed.capture.drawHook(feed.console, film.draw());
        ASSERT_EQ(D3D12HubProbe::textureCache(impl).pendingMovies.size(), 1u) << "the draw asked for the film's frame";
        D3D12HubProbe::resolve(impl).movies.decoder.waitUntilIdle();
        renderer->takeFrame(feed.next(2));

        ASSERT_EQ(D3D12HubProbe::textureCache(impl).byContent.size(), 1u) << c.decodable;
        const auto& made = D3D12HubProbe::textureCache(impl).byContent.begin()->second;
        expectFilmTexture(c, made.movie, made.pending, made.scale, D3D12HubProbe::resolve(impl).movies);
        ASSERT_NE(made.texture, nullptr);
        EXPECT_EQ(made.texture->width, c.side);
        EXPECT_EQ(made.texture->height, c.side);
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        ASSERT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(*made.texture, 0, 0, c.side, c.side, bytes, pitch));
        for (const uint32_t at : {0u, c.side / 2, c.side - 1}) {
            uint32_t texel = 0;
            std::memcpy(&texel, bytes.data() + size_t(at) * pitch + size_t(at) * 4, 4);
            expectFilmTexel(c, texel);
        }
        renderer->stop();
    }
}

TEST_F(D3D12FrameIntakeTest, WithTheTexturesFogOffADrawsTexelsAreReadThroughThePaletteTheTitleStaged)
{
    struct Case {
        bool fogOff;
        uint32_t pixel;
    };
    for (const Case& c : {Case{true, StagedPaletteTitle::kStagedPixel}, Case{false, 0xFF00F800u}}) {
        StagedPaletteTitle title;
        FrameFeed feed;
        RendererOptions options;
        options.textureFogOff = c.fogOff;
        auto renderer = make({}, {}, options, {}, &title);
        D3D12Renderer::Impl& impl = renderer->impl();
        start(*renderer);
        StagedPaletteTitle::place(feed.console.vram.data());
        renderer->takeFrame(feed.next(1));
        feed.capture.drawHook(feed.console, StagedPaletteTitle::draw());
        renderer->takeFrame(feed.next(2));
        ASSERT_EQ(D3D12HubProbe::textureCache(impl).byContent.size(), 1u) << c.fogOff;
        const auto& made = D3D12HubProbe::textureCache(impl).byContent.begin()->second;
        ASSERT_NE(made.texture, nullptr);
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        ASSERT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(*made.texture, 5, 5, 1, 1, bytes, pitch));
        uint32_t texel = 0;
        std::memcpy(&texel, bytes.data(), 4);
        EXPECT_EQ(texel, c.pixel) << c.fogOff;
        renderer->stop();
    }
}

TEST_F(D3D12FrameIntakeTest, TheCacheHooksACaptureOnceAndKeepsItsOwnersHook)
{
    FrameFeed feed; // outlives the renderer hooked on its capture
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    int ownerCalls = 0;
    feed.capture.drawHookFn = [&ownerCalls](const Gpu&, const DrawCmd&) { ++ownerCalls; };
    renderer->takeFrame(feed.next(1));
    renderer->takeFrame(feed.next(2));
    EXPECT_EQ(D3D12HubProbe::textureCache(impl).capture, &feed.capture);
    feed.capture.drawHookFn(feed.console, DrawCmd{});
    EXPECT_EQ(ownerCalls, 1) << "one chained hook, calling the owner's once";

    renderer->forgetFrame();
    EXPECT_EQ(D3D12HubProbe::publishedFrame(impl), nullptr);
    EXPECT_EQ(D3D12HubProbe::textureCache(impl).capture, nullptr);
    feed.capture.drawHookFn(feed.console, DrawCmd{});
    EXPECT_EQ(ownerCalls, 2) << "the owner's hook is back in place";

    renderer->takeFrame(feed.next(3));
    EXPECT_EQ(D3D12HubProbe::framesBuilt(impl), 2u) << "the same capture continues after forgetFrame";
    renderer->stop();
    EXPECT_EQ(D3D12HubProbe::textureCache(impl).capture, nullptr);
    EXPECT_TRUE(D3D12HubProbe::images(impl).empty());
    start(*renderer);
    renderer->takeFrame(feed.next(4));
    EXPECT_EQ(D3D12HubProbe::redraws(impl), 2u) << "a new start takes video memory whole";
}

TEST_F(D3D12FrameIntakeTest, FramesWaitForADeviceAndStopAfterAFailedPresent)
{
    FrameFeed feed;
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    renderer->takeFrame(feed.next(1));
    EXPECT_EQ(D3D12HubProbe::redraws(impl), 0u) << "no device yet";
    start(*renderer);
    D3D12HubProbe::chain(impl).swapChain()->presentCodes.push_back(gfx::Result(0x887A0005));
    renderer->present(PresentAsk{});
    renderer->takeFrame(feed.next(2));
    EXPECT_EQ(D3D12HubProbe::redraws(impl), 0u) << "a lost device takes no frames";
}

TEST_F(D3D12FrameIntakeTest, TheFrameCodesCallbacks)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    const uint32_t pixels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80FFFFFF};
    EXPECT_EQ(impl.addImage(pixels, 2, 2), 1) << "the first image after start";
    EXPECT_EQ(impl.addImage(pixels, 1, 1), 2);
    EXPECT_EQ(impl.addImage(pixels, 0, 2), 0) << "a texture that cannot be made";

    std::string error;
    EXPECT_TRUE(impl.ensureTarget(TargetSize{64, 64}, &error)) << error;
    EXPECT_TRUE(impl.ensureTargetAt(1, TargetSize{64, 64}, &error)) << error;
    D3D12HubProbe::pictureTargets(impl).set.error = "the last refusal";
    EXPECT_FALSE(impl.ensureTargetAt(2, TargetSize{64, 64}, &error));
    EXPECT_EQ(error, "the last refusal") << "an index past the slots gives the targets' last error";
    EXPECT_FALSE(impl.copyTarget(0, 1, &error)) << "slot 0 holds nothing";
    EXPECT_TRUE(impl.copyTarget(1, 0, &error));
    EXPECT_EQ(impl.findTextureById(7), nullptr);

    testing::internal::CaptureStdout();
    const std::string first = impl.startHudOverlay();
    const std::string second = impl.startHudOverlay();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "");
    EXPECT_EQ(printed, "") << "the overlay starts";
    EXPECT_TRUE(D3D12HubProbe::hud(impl).overlay().ready());
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12FrameIntakeTest, TheRedrawBindsTheVideoMemoryPlanesAtTheInternalScale)
{
    struct Case {
        uint32_t scale;
        float width, height;
    };
    const Case cases[] = {{1, 1024.0f, 512.0f}, {2, 2048.0f, 1024.0f}};
    for (const Case& c : cases) {
        FrameFeed feed;
        RendererOptions options;
        options.internalScale = c.scale;
        auto renderer = make({}, {}, options);
        D3D12Renderer::Impl& impl = renderer->impl();
        start(*renderer);
        renderer->takeFrame(feed.next(1));
        ASSERT_EQ(D3D12HubProbe::redraws(impl), 1u);
        const D3D12DrawState& state = D3D12HubProbe::drawState(impl);
        EXPECT_EQ(state.targets[0], &D3D12HubProbe::planes(impl).vramMirror) << c.scale;
        EXPECT_EQ(state.targets[1], nullptr);
        EXPECT_EQ(state.depthTarget, &D3D12HubProbe::planes(impl).depthPlane);
        EXPECT_EQ(D3D12HubProbe::frameMap(impl).targetWidth, uint32_t(c.width));
        EXPECT_EQ(state.viewport.TopLeftX, 0.0f);
        EXPECT_EQ(state.viewport.Width, c.width);
        EXPECT_EQ(state.viewport.Height, c.height);
        EXPECT_EQ(state.viewport.MaxDepth, 1.0f);
        EXPECT_EQ(state.samplers[0], D3D12HubProbe::fixedStates(impl).pointClampSampler);
        EXPECT_EQ(state.samplers[2], D3D12HubProbe::fixedStates(impl).linearClampSampler);
        EXPECT_EQ(state.desc.raster.CullMode, D3D12HubProbe::fixedStates(impl).solidRaster.CullMode);
        EXPECT_NE(state.constants[3], 0u) << "the view constants staged at b3";
        EXPECT_EQ(D3D12HubProbe::planes(impl).depthPlane.layout, D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE)
            << "its stencil was cleared";
    }
}

TEST_F(D3D12FrameIntakeTest, LightRecordsBecomeTheVertexBuffer)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    impl.stageLightRecords(nullptr, 3);
    impl.stageLightRecords(D3D12HubProbe::viewConstants(impl).data(), 0);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).vertexBuffer.SizeInBytes, 0u) << "nothing to stage";
    std::vector<uint8_t> records(3 * 40, 0x5A);
    impl.stageLightRecords(records.data(), 3);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).vertexBuffer.SizeInBytes, 120u);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).vertexBuffer.StrideInBytes, 40u);
    EXPECT_NE(D3D12HubProbe::lightRecords(impl), 0u);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).vertexBuffer.BufferLocation, D3D12HubProbe::lightRecords(impl));
    EXPECT_EQ(D3D12HubProbe::lightRecordBytes(impl), 120u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12FrameIntakeTest, TheSurfaceFollowsTheHostWindowExceptOnPoseFrames)
{
    FrameFeed feed;
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    window.clientWidth = 400;
    window.clientHeight = 300;
    FrameInput pose = feed.next(1);
    pose.inBetween = true;
    renderer->takeFrame(pose);
    int32_t width = 0, height = 0;
    D3D12HubProbe::surface(impl).clientSize(width, height);
    EXPECT_EQ(width, 320) << "a pose frame leaves the window alone";
    renderer->takeFrame(feed.next(2));
    D3D12HubProbe::surface(impl).clientSize(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12FrameIntakeTest, TheFramesDestinationIsItsPictureTheCarriedWorldOrVideoMemory)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl).ensurePictureTargets(640, 480, true));
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl).ensurePictureSlot(1, 640, 480, true));
    ASSERT_TRUE(D3D12HubProbe::worldCarry(impl).ensureTargets(
        D3D12HubProbe::gpu(impl), 320, 240, 1, DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R32G8X24_TYPELESS,
        DXGI_FORMAT_D32_FLOAT_S8X24_UINT, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, nullptr));
    D3D12PictureSlot& slot = D3D12HubProbe::pictureTargets(impl).slots[1];

    DisplayMap picture;
    picture.width = 320.0f;
    picture.height = 240.0f;
    picture.scaleX = picture.scaleY = 1.999f; // rounds to the 640×480 target: the viewport is the whole target
    picture.targetWidth = 640;
    picture.targetHeight = 480;

    struct Case {
        const char* what;
        FrameDestination destination;
        D3D12Texture* colour;
        D3D12Texture* layer;
        D3D12Texture* depth;
        float viewportWidth;
    };
    const Case cases[] = {
        {"video memory",
         {},
         &D3D12HubProbe::planes(impl).vramMirror,
         nullptr,
         &D3D12HubProbe::planes(impl).depthPlane,
         1024.0f},
        {"the picture in display colour",
         {true, false, false, false, 1, picture, picture},
         &slot.colour,
         &slot.layer,
         &D3D12HubProbe::pictureTargets(impl).set.depth,
         640.0f},
        {"the picture in linear colour",
         {true, true, false, false, 1, picture, picture},
         &slot.linearColour,
         &slot.layer,
         &D3D12HubProbe::pictureTargets(impl).set.depth,
         640.0f},
        {"the carried world without its layer",
         {true, true, true, false, 1, picture, picture.scaled(0.5)},
         &D3D12HubProbe::worldCarry(impl).colour,
         nullptr,
         &D3D12HubProbe::worldCarry(impl).depth,
         320.0f},
        {"the carried world with its layer",
         {true, true, true, true, 1, picture, picture.scaled(0.5)},
         &D3D12HubProbe::worldCarry(impl).colour,
         &D3D12HubProbe::worldCarry(impl).layer,
         &D3D12HubProbe::worldCarry(impl).depth,
         320.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        impl.bindFrameConstants(c.destination);
        const D3D12DrawState& state = D3D12HubProbe::drawState(impl);
        EXPECT_EQ(state.targets[0], c.colour);
        EXPECT_EQ(state.targets[1], c.layer);
        EXPECT_EQ(state.targets[2], nullptr);
        EXPECT_EQ(state.depthTarget, c.depth);
        EXPECT_EQ(state.viewport.TopLeftX, 0.0f);
        EXPECT_EQ(state.viewport.Width, c.viewportWidth);
        // The console's draws: their program pair and six-element layout.
        ASSERT_NE(state.vertexProgram, nullptr);
        ASSERT_NE(state.pixelProgram, nullptr);
        EXPECT_EQ(state.desc.vertexProgram, state.vertexProgram->id);
        EXPECT_EQ(state.desc.pixelProgram, state.pixelProgram->id);
        EXPECT_EQ(state.desc.inputLayout, D3D12HubProbe::programSet(impl).sixElementLayout());
        // The view block at b0 is the frame's map, the console draws moved by half a pixel.
        EXPECT_NE(state.constants[0], 0u);
        std::array<float, 12> block = viewportFor(D3D12HubProbe::frameMap(impl), false, 0.0f, 0.0f);
        block[10] = 0.5f;
        EXPECT_EQ(D3D12HubProbe::frameBlock(impl), block);
        EXPECT_EQ(D3D12HubProbe::frameBlock(impl)[0], c.destination.ownPicture ? 320.0f : 1024.0f);
        EXPECT_FALSE(D3D12HubProbe::mirrorNeedsResolve(impl)) << "one sample";
    }
}

TEST_F(D3D12FrameIntakeTest, TheViewBlockTakesTheJitterOffOnlyWhileTheWorldIsCarried)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    D3D12HubProbe::upscalePlan(impl).jitterOn = true;
    D3D12HubProbe::upscalePlan(impl).jitterX = 0.5f;
    D3D12HubProbe::upscalePlan(impl).jitterY = -0.25f;
    DisplayMap map;
    map.scaleX = map.scaleY = 2.0f;
    map.originX = 10.0f;
    map.originY = 20.0f;
    impl.stageViewConstants(map, false);
    EXPECT_EQ(D3D12HubProbe::frameBlock(impl)[4], 10.0f);
    impl.stageViewConstants(map, true);
    EXPECT_EQ(D3D12HubProbe::frameBlock(impl)[4], 9.75f);
    EXPECT_EQ(D3D12HubProbe::frameBlock(impl)[5], 20.125f);
}

TEST_F(D3D12FrameIntakeTest, TheAtmosphereTablesAreBoundAndTheSecondGroupOnceMade)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    D3D12TextureDesc desc;
    desc.width = 32;
    desc.height = 4;
    desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    desc.shaderView = true;
    for (D3D12Texture* table :
         {&D3D12HubProbe::atmosphere(impl).transmittance, &D3D12HubProbe::atmosphere(impl).sky,
          &D3D12HubProbe::atmosphere(impl).skyRecords, &D3D12HubProbe::atmosphere(impl).multiple,
          &D3D12HubProbe::atmosphere(impl).airLight, &D3D12HubProbe::atmosphere(impl).airTransmittance,
          &D3D12HubProbe::atmosphere(impl).skySurface})
        ASSERT_TRUE(D3D12HubProbe::gpu(impl).createCommittedTexture(desc, *table, nullptr));
    impl.bindAtmosphere();
    const D3D12DrawState& state = D3D12HubProbe::drawState(impl);
    EXPECT_EQ(state.textures[4], &D3D12HubProbe::atmosphere(impl).transmittance);
    EXPECT_EQ(state.textures[5], &D3D12HubProbe::atmosphere(impl).sky);
    EXPECT_EQ(state.textures[6], &D3D12HubProbe::atmosphere(impl).skyRecords);
    EXPECT_EQ(state.textures[50], nullptr) << "the second group is not made yet";
    D3D12HubProbe::atmosphere(impl).secondGroup = true;
    impl.bindAtmosphere();
    EXPECT_EQ(state.textures[50], &D3D12HubProbe::atmosphere(impl).multiple);
    EXPECT_EQ(state.textures[51], &D3D12HubProbe::atmosphere(impl).airLight);
    EXPECT_EQ(state.textures[52], &D3D12HubProbe::atmosphere(impl).airTransmittance);
    EXPECT_EQ(state.textures[53], &D3D12HubProbe::atmosphere(impl).skySurface);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12FrameIntakeTest, WithSamplesTheFrameDrawsIntoTheMultiSampledTargets)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    RendererOptions options;
    options.msaa = 4;
    D3D12HubProbe::planes(impl).setOptions(options);
    std::string error;
    ASSERT_TRUE(D3D12HubProbe::planes(impl).createPlanes(&error)) << error;
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl).ensurePictureTargets(640, 480, true));
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl).ensurePictureSlot(0, 640, 480, true));
    ASSERT_TRUE(D3D12HubProbe::worldCarry(impl).ensureTargets(
        D3D12HubProbe::gpu(impl), 320, 240, 4, DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R32G8X24_TYPELESS,
        DXGI_FORMAT_D32_FLOAT_S8X24_UINT, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, nullptr));
    PictureTargetSet& main = D3D12HubProbe::pictureTargets(impl).set;
    DisplayMap picture;
    picture.width = 320.0f;
    picture.height = 240.0f;
    picture.scaleX = picture.scaleY = 2.0f;
    picture.targetWidth = 640;
    picture.targetHeight = 480;

    D3D12HubProbe::mirrorNeedsResolve(impl) = false;
    impl.bindFrameConstants(FrameDestination{true, false, false, false, 0, picture, picture});
    EXPECT_EQ(D3D12HubProbe::drawState(impl).targets[0], &main.colour);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).targets[1], &main.layer);
    EXPECT_FALSE(D3D12HubProbe::mirrorNeedsResolve(impl)) << "the picture is not video memory";
    impl.bindFrameConstants(FrameDestination{true, true, false, false, 0, picture, picture});
    EXPECT_EQ(D3D12HubProbe::drawState(impl).targets[0], &main.linearColour);
    impl.bindFrameConstants(FrameDestination{true, true, true, true, 0, picture, picture.scaled(0.5)});
    EXPECT_EQ(D3D12HubProbe::drawState(impl).targets[0], &D3D12HubProbe::worldCarry(impl).msaaColour);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).targets[1], &D3D12HubProbe::worldCarry(impl).layer);
    EXPECT_EQ(D3D12HubProbe::frameMap(impl).targetWidth, 320u) << "the carried world is drawn at the render scale";
    impl.bindFrameConstants();
    EXPECT_EQ(D3D12HubProbe::drawState(impl).targets[0], &D3D12HubProbe::planes(impl).msaaMirror);
    EXPECT_TRUE(D3D12HubProbe::mirrorNeedsResolve(impl))
        << "video memory drawn with samples is resolved before scan-out";
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(D3D12FrameIntakeTest, TheFrameIsBuiltByTheSharedBuilderWithTheFramesAsksAndItsStageResolved)
{
    FrameFeed feed; // outlives the renderer hooked on its capture
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(D3D12HubProbe::resolve(impl).caps.maxModels, 127u);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).caps.modelShadows, 4u);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).caps.insets, 1u);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).options, &D3D12HubProbe::planes(impl).options())
        << "the scene resolve reads the renderer's options";
    start(*renderer);
    StageFrame stage;
    EXPECT_FALSE(renderer->resolvedStage(stage)) << "nothing hooked yet";

    DrawCmd fill;
    fill.kind = DrawCmd::fill;
    fill.width = 16;
    fill.height = 16;
    feed.console.publishedDraws = {fill};
    const std::string caption = "LAP 1";
    for (uint64_t frame = 1; frame <= 2; ++frame) {
        FrameInput input = feed.next(frame);
        input.hudText = &caption;
        input.hudShown = true;
        input.wide = true;
        input.widen = 1.25f;
        renderer->takeFrame(input);
    }
    EXPECT_EQ(D3D12HubProbe::redraws(impl), 1u) << "the first frame took video memory whole";
    EXPECT_EQ(D3D12HubProbe::builder(impl).framesBuilt, 1u) << "the second was built by the frame builder";
    EXPECT_GE(D3D12HubProbe::builder(impl).batchesTotal, 1u);
    EXPECT_GE(D3D12HubProbe::builder(impl).verticesTotal, 6u) << "the fill's two triangles";
    EXPECT_TRUE(D3D12HubProbe::resolve(impl).hud.captionSet);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).hud.caption, "LAP 1");
    EXPECT_TRUE(D3D12HubProbe::resolve(impl).pictureAsk.asked);
    EXPECT_FLOAT_EQ(D3D12HubProbe::resolve(impl).pictureAsk.widthFactor, 1.25f);
    EXPECT_TRUE(renderer->resolvedStage(stage));
    EXPECT_GT(D3D12HubProbe::frameTimes(impl).phases[size_t(PresentTimings::Phase::Build)], 0.0)
        << "the build was timed";
    EXPECT_GT(D3D12HubProbe::frameTimes(impl).phases[size_t(PresentTimings::Phase::Textures)], 0.0) << "and the redraw";
    EXPECT_NE(renderer->info("").find("  frames 1  batches " +
                                      std::to_string(D3D12HubProbe::builder(impl).batchesTotal) + "  vertices " +
                                      std::to_string(D3D12HubProbe::builder(impl).verticesTotal) + "  presents 0"),
              std::string::npos)
        << renderer->info("");

    // A frame without the HUD's flag empties the caption.
    renderer->takeFrame(feed.next(3));
    EXPECT_FALSE(D3D12HubProbe::resolve(impl).hud.captionSet);
    EXPECT_TRUE(D3D12HubProbe::resolve(impl).hud.caption.empty());
}

// A title whose textured draws are its sun's body.
class SunBodyTitle : public TitleModule {
public:
    int partOfDraw(const DrawCmd& command) override { return command.depth != 0 ? 1 : 0; }
};

// A 16 x 16 glow in direct colour at the texture page 64,0: bright in the middle, black at
// its edge.
void paintGlow(FrameFeed& feed)
{
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const double fall = std::max(0.0, 1 - std::hypot(x + 0.5 - 8, y + 0.5 - 8) / 8);
            const uint16_t level = uint16_t(std::lround(31 * fall));
            feed.console.vram.at(64 + x, y) = level == 0 ? 0 : uint16_t(0x8000 | level | level << 5 | level << 10);
        }
}

// A renderer of the sun's mode given, asking the title given, started, its trees small.
std::unique_ptr<D3D12Renderer> sunRenderer(SunMode mode, SunBodyTitle& title, const std::filesystem::path& cacheRoot)
{
    auto source = std::make_unique<SetOptions>();
    source->options.sunMode = mode;
    auto renderer = std::make_unique<D3D12Renderer>(
        std::make_unique<MapSettings>(std::map<std::string, std::string>{}), std::move(source), &title,
        std::make_unique<gfx::D3d12Entry>(gfx::DxgiSetup{}, gfx::D3d12Config{}), cacheRoot);
    D3D12HubProbe::makeTrees(renderer->impl()) = smallTreeAssets;
    return renderer;
}

// The sun's sprites the frame drew are fitted as its textures are noted, and the frame topic
// lists each under the modern sun and counts them on its sun line, with the draws left to
// the console counted by why.
TEST_F(D3D12FrameIntakeTest, TheSunsSpritesAreFittedAsTheFrameIsTakenAndTheFrameTopicListsThem)
{
    FrameFeed feed; // outlives the renderer hooked on its capture
    SunBodyTitle title;
    const std::unique_ptr<D3D12Renderer> made = sunRenderer(SunMode::modern, title, cache->root());
    D3D12Renderer& renderer = *made;
    start(renderer);
    paintGlow(feed);
    renderer.takeFrame(feed.next(1));
    DrawCmd glow{};
    glow.kind = DrawCmd::rectangle;
    glow.vertexCount = 1;
    glow.vertices[0].x = 100;
    glow.vertices[0].y = 40;
    glow.depth = 3;
    glow.blend = 2; // added to what is under it
    glow.sequence = 1;
    glow.pageX = 64;
    glow.width = glow.height = 16;
    glow.areaX2 = 319;
    glow.areaY2 = 239;
    // The same glow drawn opaque, and through a texture window: neither can be fitted, and
    // each stays the console's for its own reason.
    DrawCmd opaque = glow, windowed = glow;
    opaque.blend = 0;
    opaque.sequence = 2;
    windowed.textureWindow = 0x1F;
    windowed.sequence = 3;
    feed.console.publishedDraws = {glow, opaque, windowed};
    for (const DrawCmd& draw : feed.console.publishedDraws)
        feed.capture.drawHook(feed.console, draw);
    renderer.takeFrame(feed.next(2));

    const std::vector<const SpriteProfile*> fitted = D3D12HubProbe::resolve(renderer.impl()).spriteShapes.analysed();
    ASSERT_EQ(fitted.size(), 1u);
    const SpriteProfile& sprite = *fitted[0];
    const std::string topic = renderer.info("frame");
    EXPECT_NE(topic.find("\n    sprite: " + describeRoundSprite(sprite) + "\n"), std::string::npos) << topic;
    EXPECT_NE(topic.find("\n    sprite: page 64,0 clut 0,0 uv 0,0 16x16 about its "), std::string::npos) << topic;
    const unsigned worst = unsigned(sprite.residual / sprite.peak * 100.0f + 0.5f);
    EXPECT_NE(topic.find("; 1 because a texture window is in force; 1 because a blend where drawing black is not "
                         "drawing nothing; 1 sprite fitted, worst " +
                         std::to_string(worst) + "% of its own peak, 256 texels offered to the fit, largest 16x16, "),
              std::string::npos)
        << topic;
}

// The sun's body drawn as the demo's race draws it, a large dim halo and a small bright disc
// from one glow sprite, both added over the sky: as the frame is taken the sprite is fitted,
// and the frame report gives the body's disc and halo from it, each modulated by its draw.
TEST_F(D3D12FrameIntakeTest, TheSunsBodyTakesItsDiscAndHaloFromTheSpritesFittedAsTheFrameIsTaken)
{
    FrameFeed feed; // outlives the renderer hooked on its capture
    SunBodyTitle title;
    const std::unique_ptr<D3D12Renderer> made = sunRenderer(SunMode::advanced, title, cache->root());
    D3D12Renderer& renderer = *made;
    start(renderer);
    paintGlow(feed);
    renderer.takeFrame(feed.next(1));
    // A square of the sprite about 160,100 with half side `half`, in the GPU's quad order.
    const auto square = [](int32_t half, uint8_t grey, uint32_t sequence) {
        DrawCmd cmd{};
        cmd.kind = DrawCmd::quad;
        cmd.vertexCount = 4;
        const int32_t x[4] = {160 - half, 160 + half, 160 - half, 160 + half};
        const int32_t y[4] = {100 - half, 100 - half, 100 + half, 100 + half};
        const uint16_t u[4] = {0, 15, 0, 15}, v[4] = {0, 0, 15, 15};
        for (int i = 0; i < 4; ++i)
            cmd.vertices[i] = {x[i], y[i], grey, grey, grey, u[i], v[i]};
        cmd.depth = 3;
        cmd.blend = 2;
        cmd.sequence = sequence;
        cmd.pageX = 64;
        cmd.areaX2 = 319;
        cmd.areaY2 = 239;
        return cmd;
    };
    feed.console.publishedDraws = {square(24, 0x20, 1), square(6, 0x80, 2)};
    for (const DrawCmd& draw : feed.console.publishedDraws)
        feed.capture.drawHook(feed.console, draw);
    renderer.takeFrame(feed.next(2));

    const SceneResolve& resolve = D3D12HubProbe::resolve(renderer.impl());
    const std::vector<const SpriteProfile*> fitted = resolve.spriteShapes.analysed();
    ASSERT_EQ(fitted.size(), 1u) << "one sprite for both";
    const std::string sprite = describeRoundSprite(*fitted[0]);
    const std::string topic = renderer.info("frame");
    EXPECT_EQ(topic.find("sun profiles: none"), std::string::npos) << topic;
    EXPECT_NE(topic.find("\n    disc: " + sprite + "\n    halo: " + sprite + "\n"), std::string::npos) << topic;
    EXPECT_NE(topic.find("\n    disc: page 64,0 clut 0,0 uv 0,0 16x16 about its middle, residual "), std::string::npos)
        << topic;
    const SunLight& sun = resolve.stage.sun;
    ASSERT_NE(sun.coreProfile, nullptr);
    EXPECT_EQ(sun.coreProfile, sun.coronaProfile) << "stored once";
    EXPECT_FLOAT_EQ(sun.coreModulate, 1.0f) << "the disc drawn at the GPU's neutral grey";
    EXPECT_FLOAT_EQ(sun.coronaModulate, 0.25f);
    // The advanced sun's light line: where its stage placed the body, from the same profiles.
    EXPECT_NE(topic.find("\n    light: at 160,100 (canvas "), std::string::npos) << topic;
    EXPECT_NE(topic.find("  [core middle modulate 1.000, halo middle modulate 0.250]\n"), std::string::npos) << topic;
}

} // namespace
} // namespace qv::test
