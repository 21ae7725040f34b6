// The Direct3D 11 scene step and frame drawing on the software device through the
// executor: the sequence of console frames, video memory reseeded with its mask bits, the
// wrapped uploads, where a batch is drawn beside a picture of the frame's own, and the
// scan-out's sampler.
#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/device/vram_region_copy.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame/staged_palette_title.h"
#include "render/frame_input.h"
#include "render/movie/film_texture_cases.h"
#include "render/movie/movie_fixtures.h"
#include "render/pictures/bgra_texture.h"
#include "render/set_options.h"
#include "world/stage/stage_frame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

namespace gfx = plat::gfx;

class D3D11SceneStepTest : public D3D11RendererFixture {
protected:
    FrameInput consoleFrame(uint64_t number, SceneCapture& from)
    {
        FrameInput input;
        input.frame = number;
        input.gpu = &gpu;
        input.capture = &from;
        return input;
    }

    // The 32-bit texel at (x, y) of a texture, read through a copy the host may map.
    uint32_t texelAt(D3D11Renderer::Impl& impl, gfx::D3d11Texture2D& texture, uint32_t x, uint32_t y)
    {
        gfx::D3d11Texture2DDesc desc = texture.desc();
        desc.usage = gfx::D3d11Usage::Staging;
        desc.bindFlags = 0;
        desc.cpuAccess = gfx::kCpuRead;
        gfx::Ref<gfx::D3d11Texture2D> staging;
        gfx::D3d11Mapped mapped;
        if (gfx::failed(D3D11HubProbe::device(impl)->createTexture2D(desc, nullptr, staging)))
            return 0;
        D3D11HubProbe::context(impl)->copyResource(*staging, texture);
        if (gfx::failed(D3D11HubProbe::context(impl)->map(*staging, 0, gfx::D3d11MapKind::Read, mapped)))
            return 0;
        const uint32_t bytes = desc.format == DXGI_FORMAT_R16_UINT ? 2 : 4;
        uint32_t value = 0;
        std::memcpy(&value, mapped.data + size_t(y) * mapped.rowPitch + size_t(x) * bytes, bytes);
        D3D11HubProbe::context(impl)->unmap(*staging, 0);
        return value;
    }

    // Replaces the built frame with one untextured rectangle (x0, y0)..(x1, y1) of the
    // colour, testing the mask bit when asked.
    void buildRect(D3D11Renderer::Impl& impl, float x0, float y0, float x1, float y1, uint32_t colour, bool maskCheck)
    {
        ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
        builder.batches.clear();
        builder.vertices.clear();
        DrawCmd cmd;
        cmd.maskCheck = maskCheck ? 1 : 0;
        ConsoleBatch& batch = builder.addBatch(BatchKind::draw, nullptr, cmd);
        batch.clip[0] = batch.clip[1] = 0;
        batch.clip[2] = 1024;
        batch.clip[3] = 512;
        builder.addRect(x0, y0, x1, y1, 0, 0, 0, 0, colour);
        builder.closeBatch();
    }

    // The same, drawn.
    void drawRect(D3D11Renderer::Impl& impl, float x0, float y0, float x1, float y1, uint32_t colour, bool maskCheck)
    {
        buildRect(impl, x0, y0, x1, y1, colour, maskCheck);
        impl.drawFrame();
    }

    Gpu gpu;
    SceneCapture capture;
    SceneCapture otherCapture;
};

TEST_F(D3D11SceneStepTest, AFrameOutOfSequenceReseedsAndTheNextOneBuilds)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    renderer->takeFrame(consoleFrame(9, capture));
    EXPECT_EQ(D3D11HubProbe::reseeds(impl), 1u) << "the first frame after the hook";
    EXPECT_EQ(D3D11HubProbe::textureCache(impl).capture, &capture);
    EXPECT_EQ(impl.takeScene(consoleFrame(10, capture)), 3);
    EXPECT_TRUE(D3D11HubProbe::frameRecord(impl).waiting());
    EXPECT_EQ(impl.takeScene(consoleFrame(12, capture)), 1) << "frame 11 was skipped";
    EXPECT_FALSE(D3D11HubProbe::frameRecord(impl).waiting());
    EXPECT_EQ(impl.takeScene(consoleFrame(13, capture)), 3);
    EXPECT_EQ(impl.takeScene(consoleFrame(13, capture)), 1) << "a repeated frame";
    EXPECT_EQ(impl.takeScene(consoleFrame(14, otherCapture)), 1) << "another capture";
    EXPECT_EQ(D3D11HubProbe::textureCache(impl).capture, &otherCapture);
    EXPECT_EQ(impl.takeScene(consoleFrame(15, otherCapture)), 3);
    EXPECT_EQ(D3D11HubProbe::reseeds(impl), 4u);
    EXPECT_EQ(D3D11HubProbe::frameRecord(impl).framesBuilt(), 3u);

    // Without a capture nothing is built and the next frame reseeds. New planes take video
    // memory in whole too, and a frame in sequence is still built over it.
    FrameInput bare = consoleFrame(16, otherCapture);
    bare.capture = nullptr;
    EXPECT_EQ(impl.takeScene(bare), 0);
    EXPECT_EQ(impl.takeScene(consoleFrame(17, otherCapture)), 1);
    D3D11HubProbe::planes(impl).owesReseed();
    const auto reseeds = D3D11HubProbe::reseeds(impl);
    EXPECT_EQ(impl.takeScene(consoleFrame(18, otherCapture)), 3);
    EXPECT_EQ(D3D11HubProbe::reseeds(impl), reseeds + 1);
    EXPECT_FALSE(D3D11HubProbe::planes(impl).reseedOwed());
    EXPECT_EQ(impl.takeScene(consoleFrame(19, otherCapture)), 3);
}

TEST_F(D3D11SceneStepTest, AReseedCarriesEveryWordAndItsMaskBitIntoTheMirror)
{
    gpu.vram.at(0, 0) = 0x8000;
    gpu.vram.at(1, 0) = 0x7FFF;
    gpu.vram.at(1023, 511) = 0x001F;
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    renderer->takeFrame(consoleFrame(1, capture));
    ASSERT_EQ(D3D11HubProbe::reseeds(impl), 1u);
    gfx::D3d11Texture2D& mirror = *D3D11HubProbe::planes(impl).made().mirror;
    EXPECT_EQ(texelAt(impl, mirror, 0, 0), 0xFF000000u) << "black, its mask bit set";
    EXPECT_EQ(texelAt(impl, mirror, 1, 0), 0x80F8F8F8u) << "white as 15 bits keep it, no mask bit";
    EXPECT_EQ(texelAt(impl, mirror, 1023, 511), 0x80F80000u) << "red";
    EXPECT_EQ(texelAt(impl, *D3D11HubProbe::rawPlane(impl), 1, 0), 0x7FFFu) << "the words themselves";

    // A draw that tests the mask bit leaves the pixel whose bit is set; one that does not
    // covers both.
    drawRect(impl, 0, 0, 2, 1, 0xFF0000FFu, true);
    EXPECT_EQ(texelAt(impl, mirror, 0, 0), 0xFF000000u);
    EXPECT_EQ(texelAt(impl, mirror, 1, 0) & 0xFFFFFFu, 0xFF0000u);
    drawRect(impl, 0, 0, 2, 1, 0xFF00FF00u, false);
    EXPECT_EQ(texelAt(impl, mirror, 0, 0) & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(D3D11SceneStepTest, AnUploadPastTheCornerOfVideoMemoryIsWrittenInFourPieces)
{
    const std::vector<VramPiece> expected = {{1000, 508, 24, 4, 0},
                                             {0, 508, 40, 4, 24},
                                             {1000, 0, 24, 4, 256},
                                             {0, 0, 40, 4, 280}};
    EXPECT_EQ(wrappedVramPieces(1000, 508, 64, 8), expected);
    EXPECT_EQ(wrappedVramPieces(10, 20, 30, 40), (std::vector<VramPiece>{{10, 20, 30, 40, 0}}));
    EXPECT_TRUE(wrappedVramPieces(10, 20, 0, 40).empty());

    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    std::vector<uint16_t> words(64 * 8);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(i);
    copyVramRegionWrapped(*D3D11HubProbe::context(impl), *D3D11HubProbe::rawPlane(impl), 1000, 508, 64, 8,
                          words.data());
    gfx::D3d11Texture2D& raw = *D3D11HubProbe::rawPlane(impl);
    EXPECT_EQ(texelAt(impl, raw, 1000, 508), 0u);
    EXPECT_EQ(texelAt(impl, raw, 1023, 511), 3u * 64 + 23);
    EXPECT_EQ(texelAt(impl, raw, 0, 508), 24u);
    EXPECT_EQ(texelAt(impl, raw, 39, 3), 7u * 64 + 63);
    EXPECT_EQ(texelAt(impl, raw, 1000, 0), 4u * 64);
}

TEST_F(D3D11SceneStepTest, ABatchBesideTheFramesOwnPictureIsDrawnWhereItLies)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    renderer->takeFrame(consoleFrame(1, capture));
    ASSERT_TRUE(impl.ensureTarget({320, 240}, nullptr));
    ASSERT_TRUE(impl.ensureTargetAt(0, {320, 240}, nullptr));
    D3D11HubProbe::worldRect(impl) = {0, 0, 320, 200};
    D3D11HubProbe::picturePlan(impl) = {};
    D3D11HubProbe::picturePlan(impl).plan.hasPicture = true;
    D3D11HubProbe::picturePlan(impl).plan.slot = 0;
    D3D11HubProbe::ownPicture(impl) = true;
    D3D11HubProbe::ownMap(impl) = D3D11HubProbe::picturePlan(impl).plan.map;
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    // The report tells the world's own target only once a batch left it.
    const char* const ownTarget = "  the world's own target (a wide frame's): ";
    EXPECT_EQ(renderer->info("").find(ownTarget), std::string::npos);
    struct Case {
        const char* name;
        LedgerRect rect;
        uint64_t moved, both;
    };
    const Case cases[] = {
        {"inside the world", {10, 10, 20, 20}, 0, 0},
        {"below the world", {10, 210, 20, 220}, 1, 0},
        {"across the world's edge", {10, 190, 20, 210}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builder.batches.clear();
        builder.vertices.clear();
        DrawCmd cmd;
        ConsoleBatch& batch = builder.addBatch(BatchKind::draw, nullptr, cmd);
        batch.clip[2] = 1024;
        batch.clip[3] = 512;
        builder.addRect(float(c.rect.x0), float(c.rect.y0), float(c.rect.x1), float(c.rect.y1), 0, 0, 0, 0,
                        0xFFFFFFFFu);
        builder.closeBatch();
        batch.clip[0] = c.rect.x0;
        batch.clip[1] = c.rect.y0;
        batch.clip[2] = c.rect.x1;
        batch.clip[3] = c.rect.y1;
        const D3D11ConsoleDraw::Counts before = D3D11HubProbe::consoleDraw(impl).counts();
        D3D11HubProbe::inOwnTarget(impl) = true;
        impl.bindConsoleState();
        impl.uploadVertices();
        impl.drawTwoD(builder.batches.front());
        EXPECT_EQ(D3D11HubProbe::consoleDraw(impl).counts().movedToMirror - before.movedToMirror, c.moved);
        EXPECT_EQ(D3D11HubProbe::consoleDraw(impl).counts().drawnInBoth - before.drawnInBoth, c.both);
        EXPECT_TRUE(D3D11HubProbe::inOwnTarget(impl)) << "the own target is bound again";
    }
    const std::string report = renderer->info("");
    const size_t line = report.find(ownTarget);
    ASSERT_NE(line, std::string::npos) << report;
    EXPECT_EQ(report.substr(line, report.find('\n', report.find('\n', line) + 1) + 1 - line),
              std::string(ownTarget) +
                  "writes outside it while drawing it 1, across its edge 1\n  worlds replaced by a write outside a "
                  "world: " +
                  std::to_string(D3D11HubProbe::scene(impl).ledger.counts.worldsReplaced) + "\n");
    impl.leaveOwnTarget();
    // Only the batches drawn in the mirror are there; the one inside the world is the own
    // picture's and reaches the mirror by its blit.
    gfx::D3d11Texture2D& mirror = *D3D11HubProbe::planes(impl).made().mirror;
    EXPECT_EQ(texelAt(impl, mirror, 15, 215) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(texelAt(impl, mirror, 15, 205) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(texelAt(impl, *D3D11HubProbe::pictureTargets(impl).slot(0).colour, 15, 195) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(texelAt(impl, *D3D11HubProbe::pictureTargets(impl).slot(0).colour, 15, 15) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(D3D11SceneStepTest, AFilmsFrameOnATextureIsMadeFromTheDecodedFrameOrFromTheConsolesTexelsUntilDecoded)
{
    for (const test::FilmTextureCase& c : test::kFilmTextureCases) {
        test::FilmOnATexture film(c.decodable);
        SceneCapture drawn; // outlives the renderer hooked on it
        auto source = std::make_unique<test::SetOptions>();
        source->options.modernMovies = true;
        auto renderer = make({}, std::move(source), &film.title());
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        film.place(drawn.decodes, gpu.vram.data());
        // The console's frame: the capture is hooked, then the console draws the box on a polygon.
        renderer->takeFrame(consoleFrame(1, drawn));
        drawn.drawHook(gpu, film.draw());
        ASSERT_EQ(D3D11HubProbe::textureCache(impl).pendingMovies.size(), 1u) << "the draw asked for the film's frame";
        D3D11HubProbe::scene(impl).movies.decoder.waitUntilIdle();
        renderer->takeFrame(consoleFrame(2, drawn));

        ASSERT_EQ(D3D11HubProbe::textureCache(impl).byContent.size(), 1u) << c.decodable;
        const auto& made = D3D11HubProbe::textureCache(impl).byContent.begin()->second;
        test::expectFilmTexture(c, made.movie, made.pending, made.scale, D3D11HubProbe::scene(impl).movies);
        ASSERT_NE(made.texture.view, nullptr);
        auto& texture = static_cast<gfx::D3d11Texture2D&>(made.texture.view->resource());
        EXPECT_EQ(texture.desc().width, c.side);
        EXPECT_EQ(texture.desc().height, c.side);
        for (const uint32_t at : {0u, c.side / 2, c.side - 1})
            test::expectFilmTexel(c, texelAt(impl, texture, at, at));
    }
}

TEST_F(D3D11SceneStepTest, WithTheTexturesFogOffADrawsTexelsAreReadThroughThePaletteTheTitleStaged)
{
    struct Case {
        bool fogOff;
        uint32_t pixel;
    };
    for (const Case& c : {Case{true, test::StagedPaletteTitle::kStagedPixel}, Case{false, 0xFF00F800u}}) {
        test::StagedPaletteTitle title;
        SceneCapture drawn; // outlives the renderer hooked on it
        auto source = std::make_unique<test::SetOptions>();
        source->options.textureFogOff = c.fogOff;
        auto renderer = make({}, std::move(source), &title);
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        test::StagedPaletteTitle::place(gpu.vram.data());
        renderer->takeFrame(consoleFrame(1, drawn));
        drawn.drawHook(gpu, test::StagedPaletteTitle::draw());
        renderer->takeFrame(consoleFrame(2, drawn));
        ASSERT_EQ(D3D11HubProbe::textureCache(impl).byContent.size(), 1u) << c.fogOff;
        const auto& made = D3D11HubProbe::textureCache(impl).byContent.begin()->second;
        ASSERT_NE(made.texture.view, nullptr);
        auto& texture = static_cast<gfx::D3d11Texture2D&>(made.texture.view->resource());
        EXPECT_EQ(texelAt(impl, texture, 5, 5), c.pixel) << c.fogOff;
    }
}

TEST_F(D3D11SceneStepTest, CachedTexturesAreFoundByKeyOrByDrawAndStampedWhenFound)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    const uint32_t pixel = 0xFF102030u;
    auto& byContent = D3D11HubProbe::textureCache(impl).byContent[41];
    byContent.texture.view = createBgraTexture(*D3D11HubProbe::device(impl), &pixel, 1, 1);
    byContent.width = 16;
    byContent.height = 8;
    byContent.x = 512;
    byContent.y = 256;
    D3D11HubProbe::textureCache(impl).drawIds[1][7] = 41;
    const ReplacementKey key{1, 2, 4};
    auto& byKey = D3D11HubProbe::textureCache(impl).byKey[key];
    byKey.texture.view = createBgraTexture(*D3D11HubProbe::device(impl), &pixel, 1, 1);
    byKey.scale = 2;
    D3D11HubProbe::frameCounter(impl) = 30;

    EXPECT_EQ(impl.findTextureById(8), nullptr) << "an id the cache never saw";
    EXPECT_EQ(byContent.lastUsed, 0u);
    const BackendTexture* drawn = impl.findTextureById(7);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->view, byContent.texture.view.get());
    EXPECT_EQ(drawn->width, 16u);
    EXPECT_EQ(drawn->originX, 512);
    EXPECT_EQ(drawn->originY, 256);
    EXPECT_EQ(byContent.lastUsed, 30u);

    EXPECT_EQ(impl.findTexture({1, 2, 8}), nullptr) << "the bits per texel differ";
    const BackendTexture* keyed = impl.findTexture(key);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->scale, 2.0f);
    EXPECT_EQ(byKey.lastUsed, 30u);

    const uint32_t image[4] = {1, 2, 3, 4};
    EXPECT_EQ(impl.addImage(image, 2, 2), 1);
    EXPECT_EQ(impl.addImage(image, 1, 4), 2);
    EXPECT_EQ(impl.addImage(image, 0, 4), 0);
    EXPECT_EQ(D3D11HubProbe::consoleDraw(impl).imageCount(), 2u);
}

TEST_F(D3D11SceneStepTest, TheScanOutShowsTheDisplayInItsFourByThreeRectangleWhichReadBacksCropTo)
{
    for (uint32_t y = 0; y < 240; ++y)
        for (uint32_t x = 0; x < 320; ++x)
            gpu.vram.at(x, y) = x < 160 ? 0x001F : 0x7C00; // red, then blue
    gpu.publishedDisplay.width = 320;
    gpu.publishedDisplay.height = 240;
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    const plat::Rect before = window.rect();
    window.moveTo({before.left, before.top, before.right + 200, before.bottom + 100});
    renderer->takeFrame(consoleFrame(1, capture));
    renderer->present(PresentAsk{});
    // The back buffer follows the wider window; the host asks for its whole size.
    ASSERT_GT(D3D11HubProbe::chain(impl).buffer().height, 240u);
    ASSERT_LT(D3D11HubProbe::chain(impl).buffer().height, 480u);
    ASSERT_GT(D3D11HubProbe::chain(impl).buffer().width * 3 / 4, D3D11HubProbe::chain(impl).buffer().height);
    FrameInput input = consoleFrame(2, capture);
    input.hostUiWidth = int32_t(D3D11HubProbe::chain(impl).buffer().width);
    input.hostUiHeight = int32_t(D3D11HubProbe::chain(impl).buffer().height);
    renderer->takeFrame(input);
    renderer->present(PresentAsk{});
    // The 4:3 rectangle stepped down to the display's height, in the middle.
    EXPECT_EQ(D3D11HubProbe::pictureX(impl), int32_t(D3D11HubProbe::chain(impl).buffer().width - 320) / 2);
    EXPECT_EQ(D3D11HubProbe::pictureY(impl), int32_t(D3D11HubProbe::chain(impl).buffer().height - 240) / 2);
    EXPECT_EQ(D3D11HubProbe::pictureWidth(impl), 320);
    EXPECT_EQ(D3D11HubProbe::pictureHeight(impl), 240);
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(pixels, width, height));
    ASSERT_EQ(width, 320u);
    ASSERT_EQ(height, 240u);
    EXPECT_EQ(pixels[0], 0xF80000u) << "the display's first pixel, not the band about it";
    EXPECT_EQ(pixels[159], 0xF80000u);
    EXPECT_EQ(pixels[160], 0x0000F8u);
    EXPECT_EQ(pixels[239 * 320 + 319], 0x0000F8u);
}

TEST_F(D3D11SceneStepTest, TheScanOutSamplesByPointAtAWholeMultipleOfTheDisplay)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).internalScale = 2;
    D3D11HubProbe::displayWidth(impl) = 320;
    D3D11HubProbe::displayHeight(impl) = 240;
    EXPECT_EQ(impl.outputSampler(1280, 960), D3D11HubProbe::states(impl).pointSampler.get());
    EXPECT_EQ(impl.outputSampler(1280, 720), D3D11HubProbe::states(impl).linearSampler.get());
    D3D11HubProbe::options(impl).outputFilter = OutputFilter::linear;
    EXPECT_EQ(impl.outputSampler(1280, 960), D3D11HubProbe::states(impl).linearSampler.get());
    D3D11HubProbe::options(impl).outputFilter = OutputFilter::nearest;
    EXPECT_EQ(impl.outputSampler(1280, 720), D3D11HubProbe::states(impl).pointSampler.get());
}

// A frame whose plan opens a new picture (the plan names no slot then) draws into the slot
// the frame opened, and records its picture there.
TEST_F(D3D11SceneStepTest, ANewPictureIsDrawnIntoTheSlotTheFrameOpened)
{
    RendererOptions options;
    options.terrainMode = TerrainMode::modern;
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    renderer->takeFrame(consoleFrame(1, capture));
    D3D11HubProbe::options(impl) = options;
    D3D11HubProbe::scene(impl).noGroundFolder = true;
    D3D11HubProbe::worldRect(impl) = {0, 0, 320, 240};
    // A red fill inside the world, then the world's marker.
    buildRect(impl, 16, 16, 64, 64, 0xFF0000FFu, false);
    const uint32_t after = D3D11HubProbe::builder(impl).batches.back().sequence + 1;
    ConsoleBatch& marker = D3D11HubProbe::builder(impl).batches.emplace_back();
    marker.batchKind = BatchKind::marker;
    marker.sequence = after;
    impl.drawFrame();
    ASSERT_TRUE(D3D11HubProbe::picturePlan(impl).plan.hasPicture)
        << "the modern world without ground has a picture of its own";
    EXPECT_EQ(D3D11HubProbe::picturePlan(impl).plan.slot, -1) << "a new picture, not one continued";
    ASSERT_TRUE(D3D11HubProbe::ownPicture(impl));
    EXPECT_EQ(int32_t(D3D11HubProbe::ownSlot(impl)), D3D11HubProbe::scene(impl).pictures.current);
    gfx::D3d11Texture2D* colour = D3D11HubProbe::pictureTargets(impl).slot(D3D11HubProbe::ownSlot(impl)).colour.get();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(texelAt(impl, *colour, 40, 40) & 0xFFFFFF, 0xFF0000u) << "the fill, drawn into the picture";
    EXPECT_EQ(D3D11HubProbe::scene(impl).pictures.slots[D3D11HubProbe::ownSlot(impl)].stamp,
              D3D11HubProbe::frameSerial(impl));
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST_F(D3D11SceneStepTest, ACopyOfAHeldPictureCarriesItsSlotToTheCopy)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    renderer->takeFrame(consoleFrame(1, capture));
    ASSERT_TRUE(impl.ensureTargetAt(0, {320, 240}, nullptr));
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    D3D11HubProbe::context(impl)->clearRenderTargetView(*D3D11HubProbe::pictureTargets(impl).slot(0).colourTarget, red);

    // A frame drew its picture into buffer A; the console drew the other buffer; the frame
    // now drawn holds no picture.
    const LedgerRect bufferA{0, 0, 320, 240}, bufferB{0, 256, 320, 496};
    SceneResolve& scene = D3D11HubProbe::scene(impl);
    scene.ledger.open(bufferA, true, true, 1);
    const uint64_t held = scene.ledger.currentPicture;
    scene.pictures.slots[0] = {bufferA, {}, 1};
    scene.pictures.setSlot(held, 0);
    scene.ledger.open(bufferB, true, false, 2);
    scene.ledger.open({640, 0, 700, 20}, false, false, 3);
    scene.pictures.current = -1;

    struct Case {
        const char* name;
        LedgerRect source;
        int32_t toX, toY;
        uint64_t carried;
    };
    // A copy of part of the picture leaves it where it is; a copy of it whole to the other
    // buffer carries it.
    const Case cases[] = {{"half the picture", {0, 0, 320, 120}, 640, 256, 0},
                          {"the whole picture", bufferA, bufferB.x0, bufferB.y0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
        builder.batches.clear();
        ConsoleBatch& copy = builder.addBatch(BatchKind::upload, nullptr, DrawCmd{});
        copy.uploadFlag = VramWrite::copy;
        copy.uploadWords[0] = uint16_t(c.source.x0);
        copy.uploadWords[1] = uint16_t(c.source.y0);
        copy.pixelRect[0] = uint16_t(c.toX);
        copy.pixelRect[1] = uint16_t(c.toY);
        copy.pixelRect[2] = uint16_t(c.source.x1 - c.source.x0);
        copy.pixelRect[3] = uint16_t(c.source.y1 - c.source.y0);
        impl.drawTwoD(copy);
        EXPECT_EQ(scene.pictures.counts.carried, c.carried);
    }
    EXPECT_EQ(scene.pictures.findPicture(bufferB), 1);
    EXPECT_EQ(scene.pictures.slots[1].stamp, D3D11HubProbe::frameSerial(impl));
    ASSERT_TRUE(D3D11HubProbe::pictureTargets(impl).slot(1).colour);
    EXPECT_EQ(texelAt(impl, *D3D11HubProbe::pictureTargets(impl).slot(1).colour, 10, 10) & 0xFFFFFFu,
              texelAt(impl, *D3D11HubProbe::pictureTargets(impl).slot(0).colour, 10, 10) & 0xFFFFFFu);
    EXPECT_NE(renderer->info("").find("; 1 carried by a copy\n"), std::string::npos);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST_F(D3D11SceneStepTest, ABuiltFrameLightsItsModelsByTheStagesLamps)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    StageFrame stage;
    StageLight& lamp = stage.lights.emplace_back();
    lamp.position[0] = 400;
    lamp.position[1] = -96;
    lamp.reach = 480;
    lamp.colour[0] = 12;
    lamp.colour[1] = 11;
    lamp.colour[2] = 9;
    stage.lights.emplace_back().reach = 20;
    FrameInput first = consoleFrame(1, capture);
    first.stage = &stage;
    renderer->takeFrame(first);
    FrameInput second = consoleFrame(2, capture);
    second.stage = &stage;
    ASSERT_EQ(impl.takeScene(second), 3);
    const std::vector<PointLight>& lights = D3D11HubProbe::modelViews(impl).handed().lighting.pointLights;
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0].position, (std::array<double, 3>{400, -96, 0}));
    EXPECT_EQ(lights[0].range, 480.0f);
    EXPECT_EQ(lights[0].colour, (std::array<float, 3>{12, 11, 9}));
    EXPECT_EQ(lights[1].range, 20.0f);

    // A frame of a stage without lamps leaves none.
    StageFrame dark;
    FrameInput third = consoleFrame(3, capture);
    third.stage = &dark;
    ASSERT_EQ(impl.takeScene(third), 3);
    EXPECT_TRUE(D3D11HubProbe::modelViews(impl).handed().lighting.pointLights.empty());
}

} // namespace
} // namespace qv
