// The console's records drawn by the Direct3D 12 backend through the Vulkan executor: a
// redraw of the whole of video memory, a table of fills and primitives with exact pixels,
// and the demo's race against the console's own picture.
#include "d3d12_renderer_rig.h"
#include "render/frame/console_rect_fixture.h"

#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/capture/scene_capture.h"
#include "render/d3d12/device/d3d12_resource_state.h"
#include "render/frame/console_pass.h"
#include "render/frame/demo_race.h"
#include "render/frame_input.h"
#include "world/atmosphere/sky_record_fit.h"

#include <cstring>

namespace qv::test {
namespace {

class D3D12ConsoleBatchTest : public D3D12RendererRig {
protected:
    // A renderer that hooks a race's capture goes, after the executor's scope over its
    // device, before the race does: declared after the race, this lets them go in that order.
    struct RaceRelease {
        std::unique_ptr<gfx::D3d12ExecutorScope>& scope;
        std::unique_ptr<D3D12Renderer>& renderer;
        ~RaceRelease()
        {
            scope.reset();
            renderer.reset();
        }
    };

    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        std::string reason;
        ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    }

    // Starts the renderer with the executor drawing its device's work.
    void startDrawing(D3D12Renderer& renderer)
    {
        start(renderer);
        scope = std::make_unique<gfx::D3d12ExecutorScope>(
            *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(renderer.impl()).device()), *executor);
    }

    // The console's frame: the first takes video memory whole, the next ones are built in
    // sequence.
    void takeConsoleFrame(D3D12Renderer& renderer, uint64_t frame)
    {
        console.publishedDisplay.enabled = true;
        FrameInput input;
        input.frame = frame;
        input.gpu = &console;
        input.capture = &capture;
        renderer.takeFrame(input);
    }
    void takeFirstFrame(D3D12Renderer& renderer) { takeConsoleFrame(renderer, 1); }

    // After the first frame, a command list open with the frame's constants bound and one
    // grey 8 by 8 square staged as the builder's last batch.
    D3D12Renderer::Impl& startWithSquare()
    {
        renderer = make();
        D3D12Renderer::Impl& impl = renderer->impl();
        startDrawing(*renderer);
        takeFirstFrame(*renderer);
        renderer->present(PresentAsk{});
        D3D12HubProbe::gpu(impl).openCommandList();
        impl.bindFrameConstants();
        addRectangle(D3D12HubProbe::builder(impl), BatchKind::draw, 0, 0, 8, 8, 0x00808080);
        impl.stageBatchVertices();
        return impl;
    }

    // The executor's scope goes before the renderer's device, and the executor after both.
    void TearDown() override
    {
        scope.reset();
        renderer.reset();
        executor.reset();
    }

    // The mirror's pixels, 0xAARRGGBB, read back from the device.
    static std::vector<uint32_t> mirror(D3D12Renderer::Impl& impl, uint32_t width, uint32_t height)
    {
        D3D12HubProbe::gpu(impl).finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        std::vector<uint32_t> pixels(size_t(width) * height);
        if (!D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, 0, 0, width, height, bytes,
                                                    pitch))
            return {};
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&pixels[size_t(y) * width], &bytes[size_t(y) * pitch], size_t(width) * 4);
        return pixels;
    }

    // They outlive the renderers of the tests, which hook the capture.
    Gpu console;
    SceneCapture capture;
    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<D3D12Renderer> renderer; // each test's, drawn by the executor through the scope
    std::unique_ptr<gfx::D3d12ExecutorScope> scope;
};

// A console colour word of 5-bit channels, and its 8-bit picture as the mirror holds it.
uint16_t word(uint32_t r, uint32_t g, uint32_t b, bool mask = false)
{
    return uint16_t(r | g << 5 | b << 10 | (mask ? 0x8000 : 0));
}

TEST_F(D3D12ConsoleBatchTest, ARedrawDrawsTheWholeOfVideoMemoryIntoTheMirrorWithItsMaskBits)
{
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            console.vram.at(x, y) = word(x * 2, y * 2, 31 - x, x < 8);
    renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    startDrawing(*renderer);
    const uint64_t drawsBefore = D3D12HubProbe::drawState(impl).draws;
    takeFirstFrame(*renderer);
    EXPECT_EQ(D3D12HubProbe::redraws(impl), 1u);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).draws - drawsBefore, 2u) << "the picture, then its mask bits";
    renderer->present(PresentAsk{});
    const std::vector<uint32_t> drawn = mirror(impl, 16, 16);
    ASSERT_EQ(drawn.size(), 256u);
    size_t wrong = 0;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const uint16_t w = console.vram.at(x, y);
            const uint32_t r = (w & 31) << 3, g = (w >> 5 & 31) << 3, b = (w >> 10 & 31) << 3;
            wrong += (drawn[y * 16 + x] & 0xFFFFFF) != (r << 16 | g << 8 | b) ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0u) << "every pixel as the console's word; the first " << std::hex << drawn[0];
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;

    // The mask bits reached the stencil: a draw that checks the mask leaves the left half.
    addRectangle(D3D12HubProbe::builder(impl), BatchKind::draw, 0, 0, 16, 16, 0x000000F8).maskCheck = 1;
    D3D12HubProbe::newContent(impl) = true;
    renderer->present(PresentAsk{});
    const std::vector<uint32_t> over = mirror(impl, 16, 16);
    ASSERT_EQ(over.size(), 256u);
    EXPECT_EQ(over[3] & 0xFFFFFF, drawn[3] & 0xFFFFFF) << "a masked pixel keeps its colour";
    EXPECT_EQ(over[8] & 0xFFFFFF, 0xF80000u) << "an unmasked one is drawn over";
    EXPECT_EQ(over[15 * 16 + 15] & 0xFFFFFF, 0xF80000u);
}

TEST_F(D3D12ConsoleBatchTest, FillsAndPrimitivesAreDrawnWithTheConsolesBlendsMaskAndClip)
{
    renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    startDrawing(*renderer);
    takeFirstFrame(*renderer);
    renderer->present(PresentAsk{});

    // A grey fill, then a red primitive in each semi-transparency mode over its own strip;
    // a green one clipped to its strip's left half, one that sets the mask bit and one that
    // checks it over the same strip.
    ConsoleFrameBuilder& builder = D3D12HubProbe::builder(impl);
    addRectangle(builder, BatchKind::fill, 0, 0, 64, 16, 0x00808080);
    for (uint8_t mode = 0; mode < 5; ++mode)
        addRectangle(builder, BatchKind::draw, 8 * mode, 0, 8 * mode + 8, 8, 0x00000080).blend = mode;
    ConsoleBatch& clipped = addRectangle(builder, BatchKind::draw, 40, 0, 48, 8, 0x00008000);
    clipped.clip[2] = 44;
    addRectangle(builder, BatchKind::draw, 48, 0, 52, 8, 0x00800000).maskSet = 1;
    addRectangle(builder, BatchKind::draw, 48, 0, 56, 8, 0x00000080).maskCheck = 1;
    D3D12HubProbe::newContent(impl) = true;
    renderer->present(PresentAsk{});
    const std::vector<uint32_t> pixels = mirror(impl, 64, 16);
    ASSERT_EQ(pixels.size(), size_t(64) * 16);

    struct Expected {
        uint32_t x;
        uint32_t rgb;
        const char* what;
    };
    const Expected table[] = {
        {2, 0x800000, "mode 0: the primitive's colour"},
        {10, 0x804040, "mode 1: half of each"},
        {18, 0xFF8080, "mode 2: their sum, held at white"},
        {26, 0x008080, "mode 3: the picture less the primitive"},
        {34, 0xA08080, "mode 4: the picture and a quarter of the primitive"},
        {41, 0x008000, "green inside its clip"},
        {46, 0x808080, "outside the clip the fill stays"},
        {49, 0x000080, "the mask set by a blue primitive keeps the checking one off"},
        {54, 0x800000, "beside it the checking primitive draws"},
        {60, 0x808080, "the fill past the primitives"},
    };
    for (const Expected& e : table) {
        EXPECT_EQ(pixels[e.x] & 0xFFFFFF, e.rgb) << e.what << " at x " << e.x;
        EXPECT_EQ(pixels[size_t(12) * 64 + e.x] & 0xFFFFFF, 0x808080u) << "the fill below, at x " << e.x;
    }
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_EQ(D3D12HubProbe::frameWalk(impl).commandMap(),
              std::string(D3D12HubProbe::builder(impl).batches.size(), 'p'));
}

TEST_F(D3D12ConsoleBatchTest, OnAWidenedMapAnEdgeToEdgeFillIsStretchedAndASpriteKeepsItsPlace)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    startDrawing(*renderer);
    takeFirstFrame(*renderer);
    renderer->present(PresentAsk{});

    // The 320 x 240 display widened twice over on the 1024 x 512 mirror: its columns land
    // at 256..768 and the picture's at 0..1024.
    DisplayMap wide;
    wide.originX = -160.0f;
    wide.width = 640.0f;
    wide.height = 240.0f;
    wide.scaleX = 1024.0f / 640.0f;
    wide.scaleY = 512.0f / 240.0f;
    wide.targetWidth = 1024;
    wide.targetHeight = 512;
    wide.spanLeft = 0.0f;
    wide.spanRight = 320.0f;

    ConsoleFrameBuilder& builder = D3D12HubProbe::builder(impl);
    const auto clipped = [](ConsoleBatch& batch, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        batch.clip[0] = x0;
        batch.clip[1] = y0;
        batch.clip[2] = x1;
        batch.clip[3] = y1;
    };
    clipped(addRectangle(builder, BatchKind::fill, 0, 0, 320, 100, 0x000000FF), 0, 0, 320, 100); // red, edge to edge
    clipped(addRectangle(builder, BatchKind::draw, 100, 150, 140, 190, 0x0000FF00), 100, 150, 140, 190); // green
    D3D12HubProbe::gpu(impl).openCommandList();
    D3D12HubProbe::lightRecords(impl) = 0;
    impl.bindFrameConstants();
    impl.stageBatchVertices();
    D3D12HubProbe::frameMap(impl) = wide;
    impl.setDisplayViewport(wide);
    impl.stageViewConstants(wide, false);
    const uint64_t drawsBefore = D3D12HubProbe::drawState(impl).draws;
    for (const ConsoleBatch& batch : builder.batches)
        impl.drawBatchRecord(batch);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).wide.stretched, 1u);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).wide.centre, 1u);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).draws - drawsBefore, 2u) << "one piece each";
    EXPECT_EQ(D3D12HubProbe::batchCounts(impl).pieceBlocks, 1u)
        << "the sprite's piece draws with the view block bound already";
    EXPECT_EQ(D3D12HubProbe::frameBlock(impl)[7], 320.0f) << "the frame's own view block staged again";

    const std::vector<uint32_t> pixels = mirror(impl, 1024, 512);
    ASSERT_EQ(pixels.size(), size_t(1024) * 512);
    const auto at = [&](uint32_t x, uint32_t y) { return pixels[size_t(y) * 1024 + x] & 0xFFFFFF; };
    // Red across the whole width, down to 100 console lines (213 rows).
    for (uint32_t x : {4u, 200u, 512u, 900u, 1020u})
        EXPECT_EQ(at(x, 100), 0xFF0000u) << x;
    EXPECT_NE(at(512, 250), 0xFF0000u);
    // Green where the widened map puts console x 100..140: 416..480.
    EXPECT_EQ(at(448, 360), 0x00FF00u);
    EXPECT_NE(at(300, 360), 0x00FF00u);
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
}

TEST_F(D3D12ConsoleBatchTest, ACopyAtTwiceTheScaleKeepsTheDetailOfItsSource)
{
    RendererOptions options;
    options.internalScale = 2;
    renderer = make({}, {}, options);
    D3D12Renderer::Impl& impl = renderer->impl();
    startDrawing(*renderer);
    takeFirstFrame(*renderer);
    renderer->present(PresentAsk{});
    ASSERT_EQ(D3D12HubProbe::planes(impl).vramMirror.width, 2048u);

    // Red, with one target pixel of green inside the console's pixel (1, 1): finer than the
    // console's words can hold.
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    D3D12HubProbe::pictureTargets(impl).clearTarget(D3D12HubProbe::planes(impl).vramMirror, red);
    D3D12HubProbe::gpu(impl).openCommandList();
    D3D12HubProbe::gpu(impl).transition(D3D12HubProbe::planes(impl).vramMirror, d3d12_state::renderTarget);
    D3D12HubProbe::gpu(impl).flushBarriers();
    const D3D12_RECT dot{3, 2, 4, 3};
    D3D12HubProbe::gpu(impl).list()->ClearRenderTargetView(
        D3D12HubProbe::gpu(impl).targetHandle(D3D12HubProbe::planes(impl).vramMirror.targetViewSlot), green, 1, &dot);
    // The 4 × 4 pixels at (0, 0) copied to (16, 0).
    ConsoleBatch& copy = addRectangle(D3D12HubProbe::builder(impl), BatchKind::upload, 16, 0, 20, 4, 0xFFFFFFFFu);
    copy.uploadFlag = VramWrite::copy;
    copy.pixelRect[0] = 16;
    copy.pixelRect[2] = 4;
    copy.pixelRect[3] = 4;
    D3D12HubProbe::newContent(impl) = true;
    const uint64_t batchesBefore = D3D12HubProbe::consoleCopies(impl).feedbackBatches;
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::consoleCopies(impl).feedbackBatches - batchesBefore, 1u);
    const std::vector<uint32_t> pixels = mirror(impl, 48, 8);
    ASSERT_EQ(pixels.size(), size_t(48) * 8);
    EXPECT_EQ(pixels[2 * 48 + 3] & 0xFFFFFF, 0x00FF00u) << "the source";
    EXPECT_EQ(pixels[2 * 48 + 35] & 0xFFFFFF, 0x00FF00u) << "its target pixel copied as it is";
    EXPECT_EQ(pixels[2 * 48 + 34] & 0xFFFFFF, 0xFF0000u) << "beside it";
    EXPECT_EQ(pixels[3 * 48 + 35] & 0xFFFFFF, 0xFF0000u) << "below it";
    EXPECT_EQ(pixels[7 * 48 + 39] & 0xFFFFFF, 0xFF0000u) << "the copy's last pixel";
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
}

TEST_F(D3D12ConsoleBatchTest, AFrameThatDrawsNothingOnTheDisplayIsDrawnAfterItsPresent)
{
    renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    startDrawing(*renderer);
    takeFirstFrame(*renderer);
    renderer->present(PresentAsk{});

    // The console drew nothing on its display: the picture on display goes out first, and
    // the frame's fill beside the display reaches the mirror after the present.
    takeConsoleFrame(*renderer, 2);
    addRectangle(D3D12HubProbe::builder(impl), BatchKind::fill, 400, 0, 416, 16, 0x000000F8);
    EXPECT_TRUE(renderer->prerender(PresentAsk{}));
    EXPECT_EQ(D3D12HubProbe::drawsPutOff(impl), 1u);
    EXPECT_TRUE(D3D12HubProbe::drawAfterPresent(impl));
    renderer->present(PresentAsk{});
    EXPECT_FALSE(D3D12HubProbe::gpu(impl).listOpen()) << "the frame drawn after the present was submitted";
    // Its CPU steps are marked afresh for the draw after the present, the world's own
    // steps between its list's opening and its mirror.
    std::vector<std::string> steps;
    for (size_t i = 0; i < D3D12HubProbe::frameSteps(impl).count(); ++i)
        steps.push_back(D3D12HubProbe::frameSteps(impl).step(i).text);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), "the frame's list opened");
    EXPECT_EQ(steps[steps.size() - 2], "the mirror resolved");
    EXPECT_EQ(steps.back(), "the frame handed to the GPU");
    std::vector<uint32_t> pixels = mirror(impl, 416, 16);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[400] & 0xFFFFFF, 0xF80000u);

    // Hidden between its end and its present, the put-off frame is drawn by the next one.
    takeConsoleFrame(*renderer, 3);
    addRectangle(D3D12HubProbe::builder(impl), BatchKind::fill, 400, 0, 416, 16, 0x00F80000);
    EXPECT_TRUE(renderer->prerender(PresentAsk{}));
    renderer->hide();
    EXPECT_FALSE(D3D12HubProbe::drawAfterPresent(impl));
    renderer->present(PresentAsk{});
    pixels = mirror(impl, 416, 16);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[400] & 0xFFFFFF, 0x0000F8u) << "the hidden frame's fill";

    // A console draw on the display: the frame is drawn before its present, which shows it.
    DrawCmd fill;
    fill.kind = DrawCmd::fill;
    fill.width = 16;
    fill.height = 16;
    console.publishedDraws = {fill};
    takeConsoleFrame(*renderer, 4);
    addRectangle(D3D12HubProbe::builder(impl), BatchKind::fill, 0, 0, 16, 16, 0x0000F800);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::drawsBeforePresent(impl), 1u);
    EXPECT_EQ(D3D12HubProbe::drawsPutOff(impl), 3u) << "twice for the hidden frame";
    std::vector<uint32_t> picture;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(picture, width, height));
    EXPECT_EQ(picture[0] & 0xFFFFFF, 0x00F800u) << "the present showed the frame";
}

TEST_F(D3D12ConsoleBatchTest, TheDemosRaceInTheWindowLooksLikeTheConsolesPicture)
{
    DemoRace race;
    std::string reason;
    ASSERT_TRUE(race.boot(reason)) << reason;
    // The renderer hooks the race's capture: it goes, after the executor's scope over its
    // device, before the race does.
    const RaceRelease release{scope, renderer};

    renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    startDrawing(*renderer);
    double lowest = 99.0;
    double lowestWithinAPixel = 99.0;
    uint64_t compared = 0;
    for (uint64_t frame = 1; frame <= 100; ++frame) {
        // On the throttle after ten frames. Until the fortieth the start gantry stands near the
        // eye, where the GTE's rounding of a near corner moves it by more than a console pixel:
        // the frames after it are compared.
        ASSERT_TRUE(race.run(frame > 10 ? uint16_t(1 << 14) : 0)) << race.console.sys.cpu.errorText;
        renderer->takeFrame(race.input(frame));
        renderer->present(PresentAsk{});
        if (frame % 10 != 0 || frame <= 40)
            continue;
        std::vector<uint32_t> modern;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(renderer->readPicture(modern, width, height));
        std::vector<uint32_t> shown;
        uint32_t shownWidth = 0;
        int32_t shownHeight = 0;
        race.console.sys.gpu.displayToXrgb(shown, shownWidth, shownHeight);
        ASSERT_EQ(width, shownWidth);
        ASSERT_EQ(int32_t(height), shownHeight);
        const double psnr = psnrAgainstConsole(modern, width, height, shown, shownWidth, 1);
        const double withinAPixel = psnrWithinAConsolePixel(modern, width, height, shown, shownWidth,
                                                            uint32_t(shownHeight), 1);
        std::printf("frame %llu: %.2f dB, %.2f dB within a pixel\n", static_cast<unsigned long long>(frame), psnr,
                    withinAPixel);
        lowest = std::min(lowest, psnr);
        lowestWithinAPixel = std::min(lowestWithinAPixel, withinAPixel);
        ++compared;
    }
    EXPECT_EQ(compared, 6u);
    // The 2D draws are the console's pixels; the world's 3D corners sit at their exact
    // projection, up to a pixel or two from the console's whole pixel, so only within a pixel
    // do the pictures agree but for the true colour of the modern mode, as on the Direct3D 11
    // backend.
    EXPECT_GE(lowest, 19.5) << "the race as the console shows it";
    EXPECT_GE(lowestWithinAPixel, 32.5) << "the race as the console shows it, within a pixel";
    EXPECT_GT(D3D12HubProbe::framesBuilt(impl), 90u) << "the frames after the first are built in sequence";
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
    // The race's world is where the title drew it.
    const MainView& view = D3D12HubProbe::builder(impl).mainView;
    ASSERT_GT(view.count, 0u);
    EXPECT_EQ(D3D12HubProbe::worldRect(impl), (LedgerRect{view.rect[0], view.rect[1], view.rect[2], view.rect[3]}));
    EXPECT_GT(D3D12HubProbe::worldRect(impl).x1, D3D12HubProbe::worldRect(impl).x0);
    // The console's own world is a world of the frame: its record says so, and the ledger
    // keeps it under the rectangle the title drew it into.
    EXPECT_TRUE(D3D12HubProbe::frameRecords(impl)
                    .ring()[D3D12HubProbe::framesHooked(impl) % D3D12FrameRecords::kRing]
                    .hasWorld);
    EXPECT_NE(D3D12HubProbe::resolve(impl).ledger.currentWorld, 0u);
    EXPECT_NE(D3D12HubProbe::resolve(impl).ledger.worlds.idFor(D3D12HubProbe::worldRect(impl)), 0u);
}

// At four samples a pixel the race's HUD, the title's glyphs drawn as sprites, is the
// console's own: every pixel of a glyph the console shows is the glyph's in the picture, its
// first column among them (sample 0 alone, left of the pixel's centre, missed it).
TEST_F(D3D12ConsoleBatchTest, TheRacesHudAtFourSamplesIsTheConsolesGlyphs)
{
    DemoRace race;
    std::string reason;
    ASSERT_TRUE(race.boot(reason)) << reason;
    const RaceRelease release{scope, renderer};

    RendererOptions options;
    options.msaa = 4;
    renderer = make({}, {}, options);
    startDrawing(*renderer);
    for (uint64_t frame = 1; frame <= 30; ++frame) {
        ASSERT_TRUE(race.run(frame > 10 ? uint16_t(1 << 14) : 0)) << race.console.sys.cpu.errorText;
        renderer->takeFrame(race.input(frame));
        renderer->present(PresentAsk{});
    }
    ASSERT_EQ(D3D12HubProbe::planes(renderer->impl()).options().msaa, 4u);
    std::vector<uint32_t> modern;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(modern, width, height));
    std::vector<uint32_t> shown;
    uint32_t shownWidth = 0;
    int32_t shownHeight = 0;
    race.console.sys.gpu.displayToXrgb(shown, shownWidth, shownHeight);
    ASSERT_EQ(width, shownWidth);
    ASSERT_EQ(int32_t(height), shownHeight);
    // The HUD's band: the lap and the timer along the top.
    const auto bright = [](uint32_t pixel) {
        return (pixel >> 16 & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) > 0xC0 && (pixel & 0xFF) > 0xC0;
    };
    uint32_t glyphPixels = 0, lost = 0;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            if (!bright(shown[size_t(y) * shownWidth + x]))
                continue;
            ++glyphPixels;
            lost += bright(modern[size_t(y) * width + x]) ? 0 : 1;
        }
    EXPECT_GT(glyphPixels, 60u) << "the lap and the timer are on the console's picture";
    EXPECT_EQ(lost, 0u) << "of " << glyphPixels << " glyph pixels";
}

TEST_F(D3D12ConsoleBatchTest, AFullColourDisplayIsScannedOutFromTheConsolesRawWords)
{
    // Three bytes a pixel from column 16 on, a different colour at every pixel.
    for (GpuDisplayState* shown : {&console.display, &console.publishedDisplay}) {
        shown->colour24 = true;
        shown->startX = 16;
        shown->width = 320;
        shown->height = 240;
    }
    for (uint32_t y = 0; y < 240; ++y)
        for (uint32_t x = 16; x < 16 + 480; ++x)
            console.vram.at(x, y) = uint16_t((x * 37 + y * 11) & 0xFFFF);
    renderer = make();
    startDrawing(*renderer);
    takeFirstFrame(*renderer);
    renderer->present(PresentAsk{});
    std::vector<uint32_t> picture;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(picture, width, height));
    std::vector<uint32_t> shown;
    uint32_t shownWidth = 0;
    int32_t shownHeight = 0;
    console.displayToXrgb(shown, shownWidth, shownHeight);
    ASSERT_EQ(width, shownWidth);
    ASSERT_EQ(int32_t(height), shownHeight);
    size_t wrong = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        wrong += (picture[i] & 0xFFFFFF) != (shown[i] & 0xFFFFFF) ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "pixels unlike the console's; the first " << std::hex << picture[0] << " for " << shown[0];
}

// The bytes this frame staged in the upload ring at a GPU address; null when none are.
const uint8_t* ringBytes(D3D12Gpu& gpu, D3D12_GPU_VIRTUAL_ADDRESS address)
{
    for (const std::vector<D3D12RingPage>* pages : {&gpu.uploadRing().current, &gpu.uploadRing().held})
        for (const D3D12RingPage& page : *pages) {
            const D3D12_GPU_VIRTUAL_ADDRESS base = page.resource->GetGPUVirtualAddress();
            if (address >= base && address < base + page.capacity)
                return page.mapped + (address - base);
        }
    return nullptr;
}

TEST_F(D3D12ConsoleBatchTest, PassesBindTheSkysBackdropForTheDomeAndTheHeldPictureTheySample)
{
    D3D12Renderer::Impl& impl = startWithSquare();
    ConsoleBatch& batch = D3D12HubProbe::builder(impl).batches.back();
    D3D12HubProbe::drawState(impl).constants[5] = 0;
    BatchPass plain;
    impl.drawConsoleBatch(batch, plain, nullptr);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).constants[5], 0u) << "a plain pass leaves b5";
    EXPECT_NE(D3D12HubProbe::drawState(impl).constants[1], 0u) << "its own block at b1";
    // The record's fit to the frame's camera: the pass reads its block at b5 as the fit made it.
    SkyRecord record;
    record.zenith[0] = 9, record.zenith[1] = 7, record.zenith[2] = 19;
    SkyRecord::Layer& horizon = record.layers.emplace_back();
    horizon.distance = 6000.0f;
    horizon.towardSun[0] = horizon.awayFromSun[0] = 16;
    SkyCameraView view;
    view.valid = true;
    view.position[1] = -550.0f;
    ASSERT_TRUE(fitSkyRecord(D3D12HubProbe::resolve(impl).skyFit, &record, view, nullptr, -1.0f))
        << D3D12HubProbe::resolve(impl).skyFit.reason;
    BatchPass dome;
    dome.kind = float(PassKind::domeThroughGlow);
    impl.drawConsoleBatch(batch, dome, nullptr);
    const uint8_t* backdrop = ringBytes(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl).constants[5]);
    ASSERT_NE(backdrop, nullptr) << "b5 staged in the upload ring";
    const auto& fitted = D3D12HubProbe::resolve(impl).skyFit.constants;
    EXPECT_EQ(std::memcmp(backdrop, fitted.data(), sizeof fitted), 0) << "the fit's turn, lines and colours";

    // A textured pass that samples a picture drawn earlier: a copy of the mirror's rectangle
    // when no slot holds it, or, past video memory, none, and its console texture alone.
    batch.feedbackSource.known = 1;
    batch.feedbackSource.x1 = 16;
    batch.feedbackSource.y1 = 16;
    BatchPass textured;
    textured.kind = 0.0f;
    impl.drawConsoleBatch(batch, textured, &D3D12HubProbe::blankTexture(impl));
    EXPECT_EQ(D3D12HubProbe::batchCounts(impl).heldPictures, 1u);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).textures[47], &D3D12HubProbe::consoleCopies(impl).rectCopy);
    batch.feedbackSource.x1 = 2000;
    impl.drawConsoleBatch(batch, textured, &D3D12HubProbe::blankTexture(impl));
    EXPECT_EQ(D3D12HubProbe::batchCounts(impl).withoutPicture, 1u);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).textures[47], nullptr);
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
    D3D12HubProbe::gpu(impl).submit(false);
}

// A batch that reads an earlier picture past video memory finds none: drawn from its console
// texture unless it was matched to a picture or its source must find one, when it is not
// drawn at all; the plain passes are counted in the resolve's feedback tallies.
TEST_F(D3D12ConsoleBatchTest, ABatchThatMustReadAPictureIsNotDrawnWithoutOne)
{
    D3D12Renderer::Impl& impl = startWithSquare();
    ConsoleBatch& batch = D3D12HubProbe::builder(impl).batches.back();
    batch.feedbackSource = {1, 1990, 0, 2000, 16, 0, 0};
    const FeedbackPictures& tallies = D3D12HubProbe::resolve(impl).feedback;
    BatchPass plain;
    plain.kind = 0.0f;
    uint64_t draws = D3D12HubProbe::drawState(impl).draws;
    impl.drawConsoleBatch(batch, plain, &D3D12HubProbe::blankTexture(impl));
    EXPECT_EQ(D3D12HubProbe::drawState(impl).draws - draws, 1u);
    EXPECT_EQ(tallies.fromConsole, 1u);

    batch.insetMatched = 1;
    draws = D3D12HubProbe::drawState(impl).draws;
    impl.drawConsoleBatch(batch, plain, &D3D12HubProbe::blankTexture(impl));
    EXPECT_EQ(D3D12HubProbe::drawState(impl).draws, draws) << "matched";
    batch.insetMatched = 0;
    batch.feedbackSource.mustFind = 1;
    impl.drawConsoleBatch(batch, plain, &D3D12HubProbe::blankTexture(impl));
    EXPECT_EQ(D3D12HubProbe::drawState(impl).draws, draws) << "a palette row";
    EXPECT_EQ(tallies.skipped, 2u);
    EXPECT_EQ(tallies.fromConsole, 1u);
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
    D3D12HubProbe::gpu(impl).submit(false);
}

// Each pass's blend, colour scale, depth-stencil entry and stencil reference, as the draw
// state holds them for its draw: the blend by the draw kind and blend number, the entry at
// 3 g + k (+6 when it checks the mask) of the console's table, and the sun's mask without
// depth or stencil.
TEST_F(D3D12ConsoleBatchTest, APassDrawsWithTheBlendAndDepthEntryOfItsKindGroupAndSlot)
{
    renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    startDrawing(*renderer);
    takeFirstFrame(*renderer);
    const D3D12FixedStates& fixed = D3D12HubProbe::fixedStates(impl);
    struct Case {
        const char* what;
        float layer;
        uint8_t blend;
        uint8_t fogged; // 0: the draw kind that writes no colour
        uint8_t maskSet;
        uint8_t maskCheck;
        PassDepth depth;
        const D3D12_BLEND_DESC* blendDesc;
        float scale;
        const D3D12_DEPTH_STENCIL_DESC* depthDesc;
        uint32_t reference;
    };
    const Case cases[] = {
        {"blend 1", 2, 1, 1, 0, 0, PassDepth::none, &fixed.consoleBlend[1], 0.5f, &fixed.maskDepth[0], 0},
        {"blend 4, depth tested", 2, 4, 1, 0, 0, PassDepth::blended, &fixed.consoleBlend[4], 0.25f, &fixed.maskDepth[2],
         0},
        {"no colour, sets the mask, depth written", 4, 2, 0, 1, 0, PassDepth::opaque, &fixed.noColourBlend, 1.0f,
         &fixed.maskDepth[4], 1},
        {"checks the mask", 0, 0, 1, 0, 1, PassDepth::blended, &fixed.consoleBlend[0], 1.0f, &fixed.maskDepth[8], 0},
        {"checks and sets it", 0, 3, 1, 1, 1, PassDepth::opaque, &fixed.consoleBlend[3], 1.0f, &fixed.maskDepth[10], 1},
        {"the sun's mask", 6, 0, 1, 1, 1, PassDepth::opaque, &fixed.consoleBlend[0], 1.0f, &fixed.noDepth, 0},
    };
    ConsoleBatch& batch = addRectangle(D3D12HubProbe::builder(impl), BatchKind::draw, 0, 0, 8, 8, 0x00000080);
    D3D12HubProbe::gpu(impl).openCommandList();
    impl.bindFrameConstants();
    impl.stageBatchVertices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchPass pass;
        pass.kind = c.layer;
        pass.blend = c.blend;
        pass.fogged = c.fogged;
        pass.maskSet = c.maskSet;
        pass.maskCheck = c.maskCheck;
        pass.depthMode = c.depth;
        impl.drawConsoleBatch(batch, pass, nullptr);
        EXPECT_EQ(std::memcmp(&D3D12HubProbe::drawState(impl).blend, c.blendDesc, sizeof *c.blendDesc), 0);
        for (float f : D3D12HubProbe::drawState(impl).blendFactor)
            EXPECT_EQ(f, c.scale);
        EXPECT_EQ(std::memcmp(&D3D12HubProbe::drawState(impl).depthStencil, c.depthDesc, sizeof *c.depthDesc), 0);
        EXPECT_EQ(D3D12HubProbe::drawState(impl).stencilRef, c.reference);
    }
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
    D3D12HubProbe::gpu(impl).submit(false);
}

TEST(ConsolePassLookTest, BlendFactorsMasksAndTexturesFollowThePass)
{
    BatchDrawInfo info;
    info.fadeByAlpha = 1;
    BatchPass pass;
    pass.blend = 1;
    pass.maskCheck = 1;
    pass.maskSet = 3;
    pass.depthMode = PassDepth::opaque;
    ConsolePassLook look = consolePassLook(info, pass);
    EXPECT_EQ(look.blend, PassBlend::alphaWeighted);
    EXPECT_FLOAT_EQ(look.blendFactor, 0.5f);
    EXPECT_EQ(look.maskCheck, 1u);
    EXPECT_EQ(look.maskSet, 1u) << "any set value is the stencil's 1";
    EXPECT_TRUE(look.writesDepth);
    pass.blend = 4;
    EXPECT_FLOAT_EQ(consolePassLook(info, pass).blendFactor, 0.25f);
    pass.blend = 2;
    EXPECT_FLOAT_EQ(consolePassLook(info, pass).blendFactor, 1.0f);
    pass.kind = 6.0f;
    info.fadeByAlpha = 2;
    look = consolePassLook(info, pass);
    EXPECT_TRUE(look.depthOff) << "the sun's mask";
    EXPECT_EQ(look.blend, PassBlend::noColour);

    ConsoleBatch batch;
    BatchPass picture;
    picture.textureSource = PassTexture::batchPicture;
    batch.picture = 2;
    EXPECT_EQ(passImage(batch, picture, 2), 2u);
    EXPECT_EQ(passImage(batch, picture, 1), 0u) << "past the frame's images";
    batch.picture = 0;
    EXPECT_EQ(passImage(batch, picture, 2), 0u) << "none named";
    BackendTexture own;
    int view = 0;
    own.view = &view;
    batch.texture = &own;
    EXPECT_EQ(passConsoleTexture(batch, picture), nullptr) << "the picture's pass";
    picture.textureSource = PassTexture::batchTexture;
    EXPECT_EQ(passConsoleTexture(batch, picture), &view);
}

} // namespace
} // namespace qv::test
