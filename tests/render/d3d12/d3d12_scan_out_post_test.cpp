// The Direct3D 12 scan-out's post chain and debug views over the Vulkan executor: the
// advanced sun's composite leaves a picture without layers as it is, shows its layer, bloom
// and shafts when asked, and spreads a bright layer's light; the depth view shows the
// scene's depth as distance or as a grid, and the motion view the motion's direction and
// length, each only over a world the display shows.
#include "d3d12_renderer_rig.h"
#include "render/frame/console_rect_fixture.h"

#include "console/gpu.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/capture/scene_capture.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/device/d3d12_target_makers.h"
#include "render/frame_input.h"
#include "render/sun/sun_show.h"
#include "world/atmosphere/atmo_constants.h"

#include <cstring>

namespace qv::test {
namespace {

constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

uint32_t channel(uint32_t pixel, int shift)
{
    return pixel >> shift & 0xFF;
}

class D3D12ScanOutPostTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        std::string reason;
        ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    }
    void TearDown() override
    {
        scope.reset();
        renderer.reset();
        executor.reset();
    }

    D3D12Renderer::Impl& startDrawing(std::map<std::string, std::string> values, const RendererOptions& options)
    {
        renderer = make(std::move(values), {}, options);
        start(*renderer);
        D3D12Renderer::Impl& impl = renderer->impl();
        // The options as the first frame takes them, for the views drawn without a frame.
        D3D12HubProbe::planes(impl).setOptions(options);
        scope = std::make_unique<gfx::D3d12ExecutorScope>(
            *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device()), *executor);
        return impl;
    }

    // The first frame takes video memory whole; the second is one grey fill over the
    // console's 320 x 240 display, its layer plane collected when the sun's stages want it
    // (the fill marks no layer; a drawn rectangle over (100, 80)-(220, 160), when asked for,
    // marks the world's bright layer), scanned out 1 to 1.
    std::vector<uint32_t> greyFrame(D3D12Renderer::Impl& impl, uint32_t grey, bool drawn = false)
    {
        console.publishedDisplay.enabled = true;
        FrameInput input;
        input.frame = 1;
        input.gpu = &console;
        input.capture = &capture;
        renderer->takeFrame(input);
        renderer->present(PresentAsk{});
        ConsoleFrameBuilder& builder = D3D12HubProbe::builder(impl);
        ConsoleBatch& batch = builder.batches.emplace_back();
        batch.batchKind = BatchKind::fill;
        batch.raw = 1;
        batch.sequence = 1;
        batch.clip[2] = 1024;
        batch.clip[3] = 512;
        batch.pixelRect[2] = 320;
        batch.pixelRect[3] = 240;
        builder.addRect(0, 0, 320, 240, 0, 0, 1, 1, grey | grey << 8 | grey << 16);
        batch.vertexCount = uint32_t(builder.vertices.size());
        if (drawn)
            addRectangle(builder, BatchKind::draw, 100, 80, 220, 160, grey | grey << 8 | grey << 16);
        D3D12HubProbe::newContent(impl) = true;
        return presented();
    }

    std::vector<uint32_t> presented()
    {
        renderer->present(PresentAsk{});
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        EXPECT_TRUE(renderer->readPicture(pixels, width, height));
        EXPECT_EQ(width, uint32_t(window.clientWidth));
        EXPECT_EQ(height, uint32_t(window.clientHeight));
        return pixels;
    }

    // A 32 x 16 picture the debug views draw over, black, on an open list.
    void makeTarget(D3D12Renderer::Impl& impl)
    {
        D3D12HubProbe::gpu(impl).openCommandList();
        ASSERT_TRUE(makeTargetOfFormat(D3D12HubProbe::gpu(impl), 32, 16, target, DXGI_FORMAT_B8G8R8A8_UNORM, kBlack));
        clearColourTarget(D3D12HubProbe::gpu(impl), target, kBlack);
    }

    std::vector<uint32_t> targetPixels(D3D12Renderer::Impl& impl)
    {
        D3D12HubProbe::gpu(impl).finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        std::vector<uint32_t> pixels(32 * 16);
        if (!D3D12HubProbe::gpu(impl).readPlaneRect(target, 0, 0, 32, 16, bytes, pitch))
            return {};
        for (uint32_t y = 0; y < 16; ++y)
            std::memcpy(&pixels[size_t(y) * 32], &bytes[size_t(y) * pitch], 32 * 4);
        return pixels;
    }

    // A world over the rectangle whose view was resolved into the frame's plane: the
    // projection's depth word w over each pixel's depth gives its distance.
    void keepWorldView(D3D12Renderer::Impl& impl, const LedgerRect& world, float w)
    {
        D3D12HubProbe::resolve(impl).ledger.open(world, false, true, 1);
        ViewRows rows{};
        rows[4] = {0.0f, 0.0f, 0.0f, w};
        D3D12HubProbe::sceneDepth(impl).view.set(rows, "test", 0);
    }

    Gpu console;
    SceneCapture capture;
    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<D3D12Renderer> renderer;
    std::unique_ptr<gfx::D3d12ExecutorScope> scope;
    D3D12Texture target;
};

RendererOptions advancedSun()
{
    RendererOptions options;
    options.sunMode = SunMode::advanced;
    return options;
}

TEST_F(D3D12ScanOutPostTest, TheSunsCompositeShowsThePictureAndTheViewsItIsAskedFor)
{
    struct Case {
        const char* show;
        uint32_t expected;
        const char* what;
    };
    // The plane collected no layer: no bloom, no shafts, nothing added to the picture.
    const Case cases[] = {
        {"", 0x808080, "the picture as it is"},
        {"layer", 0x000000, "the empty layer"},
        {"bloom", 0x000000, "the chain's level 0, dark"},
        {"shafts", 0x000000, "the shaft buffer, cleared"},
        {"Bloom", 0x808080, "a word with a capital is not a view"},
    };
    for (const Case& c : cases) {
        RendererOptions options = advancedSun();
        options.sunShafts = 1.0f;
        D3D12Renderer::Impl& impl = startDrawing({{"debug.sun_show", c.show}}, options);
        const std::vector<uint32_t> pixels = greyFrame(impl, 0x80);
        ASSERT_EQ(pixels.size(), size_t(320) * 240);
        EXPECT_EQ(D3D12HubProbe::sunPost(impl).composited, 1u) << c.what;
        EXPECT_TRUE(D3D12HubProbe::sunPost(impl).stages.chain) << "bloom is on and the frame has batches";
        EXPECT_EQ(D3D12HubProbe::sunPost(impl).planes.bloom[0].width, 160u) << "half the display";
        EXPECT_EQ(D3D12HubProbe::sunPost(impl).planes.bloom[5].width, 5u);
        for (const size_t at : {size_t(0), size_t(120) * 320 + 160, size_t(240) * 320 - 1})
            EXPECT_EQ(pixels[at] & 0xFFFFFF, c.expected) << c.what << " at " << at;
        EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
        scope.reset();
        renderer.reset();
    }
}

TEST_F(D3D12ScanOutPostTest, ABrightLayerBloomsOverThePicture)
{
    RendererOptions options = advancedSun();
    options.bloomThreshold = 0.0f;
    options.bloomStrength = 8.0f;
    D3D12Renderer::Impl& impl = startDrawing({}, options);
    const std::vector<uint32_t> plain = greyFrame(impl, 0x80);
    ASSERT_EQ(plain[size_t(120) * 320 + 160] & 0xFFFFFF, 0x808080u);

    // The whole plane the frame collected marked as a bright layer: the grey's bloom
    // screens over it at the next refresh.
    EXPECT_TRUE(D3D12HubProbe::sunPost(impl).collected);
    const float bright[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    D3D12HubProbe::gpu(impl).openCommandList();
    clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::sunPost(impl).planes.layer, bright);
    const std::vector<uint32_t> bloomed = presented();
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).composited, 2u);
    const uint32_t middle = bloomed[size_t(120) * 320 + 160];
    for (int shift : {0, 8, 16})
        EXPECT_GT(channel(middle, shift), 0xA0u) << "shift " << shift;
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
}

// Over a window twice the picture's size each way, which reads the picture through its
// nearest texel, the composite is drawn once a texel at the picture's own size and that
// scaled onto the window: the four window pixels of a texel are one value, and the bright
// rectangle's bloom, its fringe over the grey and the dither where light was added come out
// as the program drew them over the window's own pixels but for the rectangle's edge, whose
// layer falls on the texel's, and the bloom read at the texel's centre.
TEST_F(D3D12ScanOutPostTest, TheCompositeOverAWindowTwiceThePicturesSizeIsDrawnAtThePicturesSize)
{
    window.clientWidth = 640;
    window.clientHeight = 480;
    RendererOptions options = advancedSun();
    options.bloomThreshold = 0.0f;
    options.bloomStrength = 1.0f;
    D3D12Renderer::Impl& impl = startDrawing({}, options);
    const std::vector<uint32_t> pixels = greyFrame(impl, 0x60, true);
    const uint32_t width = 640;
    ASSERT_EQ(pixels.size(), size_t(width) * 480);
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).composited, 1u);
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).atPictureSizeFrames, 1u);
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_NE(renderer->info("").find("    composited at the picture's own size (320x240), scaled onto the window by "
                                      "the nearest texel: 1 frames\n"),
              std::string::npos);
    // No transport and no sun: the composite that screens the light without ghosts drew it.
    AtmoConstants atmosphere;
    D3D12HubProbe::resolve(impl).atmosphere.envConstants(atmosphere);
    EXPECT_STREQ(compositeProgram(D3D12HubProbe::sunPost(impl).block, atmosphere), "psFinalScreen");
    struct Case {
        uint32_t x, y;
        uint32_t expected;
        const char* what;
    };
    // The rectangle covers (200, 160)-(440, 320) of the window.
    const Case cases[] = {
        {320, 240, 0xBABAB9, "the rectangle's middle"},
        {321, 241, 0xBABAB9, "the same texel"},
        {322, 240, 0xBABABA, "the next dither column"},
        {320, 242, 0xBBBBBA, "the next dither row"},
        {199, 240, 0x8B8B8A, "left of the rectangle, in its bloom"},
        {200, 240, 0xA1A1A0, "its first column"},
        {320, 330, 0x717171, "below it"},
        {0, 0, 0x606060, "the far corner"},
        {639, 479, 0x606060, "the last pixel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixels[size_t(c.y) * width + c.x] & 0xFFFFFF, c.expected) << c.what << " at " << c.x << ", " << c.y;
    // Every window pixel is its texel's.
    uint64_t sum = 0;
    size_t apart = 0;
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t pixel = pixels[size_t(y) * width + x];
            sum += channel(pixel, 0) + channel(pixel, 8) + channel(pixel, 16);
            apart += pixel != pixels[size_t(y & ~1u) * width + (x & ~1u)];
        }
    EXPECT_EQ(apart, 0u);
    EXPECT_EQ(sum, 100158648u);
}

// A window scaled by other than a whole multiple reads the picture through the linear filter:
// there each window pixel mixes texels, and the composite stays at the window's own pixels.
TEST_F(D3D12ScanOutPostTest, AWindowScaledByOtherThanAWholeMultipleIsCompositedAtItsOwnPixels)
{
    window.clientWidth = 600;
    window.clientHeight = 450;
    RendererOptions options = advancedSun();
    options.bloomThreshold = 0.0f;
    options.bloomStrength = 1.0f;
    D3D12Renderer::Impl& impl = startDrawing({}, options);
    const std::vector<uint32_t> pixels = greyFrame(impl, 0x60, true);
    ASSERT_EQ(pixels.size(), size_t(600) * 450);
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).composited, 1u);
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).atPictureSizeFrames, 0u);
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_EQ(renderer->info("").find("composited at the picture's own size"), std::string::npos);
    // The dither's cells are the window's pixels: two neighbours inside the rectangle differ.
    EXPECT_NE(pixels[size_t(225) * 600 + 300] & 0xFFFFFF, pixels[size_t(225) * 600 + 301] & 0xFFFFFF);
}

TEST_F(D3D12ScanOutPostTest, TheConsolesDrawsMarkTheLayerTheChainReads)
{
    const size_t inside = size_t(120) * 320 + 160, outside = size_t(40) * 320 + 40, corner = 0;
    // The layer as the composite shows it: the drawn rectangle marked a bright layer, the
    // fill around it none.
    D3D12Renderer::Impl& shown = startDrawing({{"debug.sun_show", "layer"}}, advancedSun());
    const std::vector<uint32_t> layer = greyFrame(shown, 0x80, true);
    ASSERT_EQ(layer.size(), size_t(320) * 240);
    EXPECT_TRUE(D3D12HubProbe::sunPost(shown).collected);
    EXPECT_EQ(layer[inside] & 0xFFFFFF, 0x808080u) << "a half: the world's bright layer";
    EXPECT_EQ(layer[outside] & 0xFFFFFF, 0x000000u) << "the fill marks nothing";
    // The plane itself, read back.
    std::vector<uint8_t> bytes;
    D3D12HubProbe::gpu(shown).openCommandList();
    ASSERT_EQ(readRect(D3D12HubProbe::gpu(shown), D3D12HubProbe::sunPost(shown).planes.layer, 0, 0, 320, 240, 1, bytes),
              "");
    ASSERT_EQ(bytes.size(), size_t(320) * 240);
    EXPECT_EQ(bytes[inside], 0x80u);
    EXPECT_EQ(bytes[outside], 0x00u);
    EXPECT_EQ(bytes[size_t(80) * 320 + 99], 0x00u) << "left of the rectangle";
    EXPECT_EQ(bytes[size_t(80) * 320 + 100], 0x80u) << "its first pixel";
    EXPECT_EQ(bytes[size_t(160) * 320 + 100], 0x00u) << "below it";
    EXPECT_EQ(D3D12HubProbe::drawFailures(shown), 0u) << D3D12HubProbe::drawState(shown).failure;
    scope.reset();
    renderer.reset();

    // The chain spreads the marked rectangle's light and leaves the unmarked grey alone.
    RendererOptions options = advancedSun();
    options.bloomThreshold = 0.0f;
    options.bloomStrength = 8.0f;
    D3D12Renderer::Impl& bloomed = startDrawing({}, options);
    const std::vector<uint32_t> pixels = greyFrame(bloomed, 0x80, true);
    ASSERT_EQ(pixels.size(), size_t(320) * 240);
    EXPECT_EQ(D3D12HubProbe::sunPost(bloomed).composited, 1u);
    // The light spreads past the rectangle, a little, and fades towards the far corner.
    for (int shift : {0, 8, 16}) {
        EXPECT_GT(channel(pixels[inside], shift), 0xA0u) << "shift " << shift;
        EXPECT_LT(channel(pixels[outside], shift), 0x90u) << "shift " << shift;
        EXPECT_LE(channel(pixels[corner], shift), channel(pixels[outside], shift)) << "shift " << shift;
    }
    EXPECT_EQ(D3D12HubProbe::drawFailures(bloomed), 0u) << D3D12HubProbe::drawState(bloomed).failure;
}

TEST_F(D3D12ScanOutPostTest, ASlotDrawnForPartOfTheDisplayedRowsFillsOnlyThose)
{
    D3D12Renderer::Impl& impl = startDrawing({}, RendererOptions{});
    ASSERT_EQ(greyFrame(impl, 0x40)[0] & 0xFFFFFF, 0x404040u);
    // A white picture of the frame's own, drawn for rows 16 to 240 of the display.
    const LedgerRect rows{0, 16, 320, 240};
    D3D12HubProbe::resolve(impl).ledger.pictures.note(rows, 1);
    D3D12HubProbe::resolve(impl).pictures.slots[0] = {rows, {}, 1};
    D3D12HubProbe::resolve(impl).pictures.setSlot(1, 0);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    D3D12HubProbe::gpu(impl).openCommandList();
    ASSERT_TRUE(makeTargetOfFormat(D3D12HubProbe::gpu(impl), 320, 224,
                                   D3D12HubProbe::pictureTargets(impl).slots[0].colour, DXGI_FORMAT_B8G8R8A8_UNORM,
                                   white));
    clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::pictureTargets(impl).slots[0].colour, white);
    const std::vector<uint32_t> pixels = presented();
    ASSERT_EQ(pixels.size(), size_t(320) * 240);
    // The rows above the slot's come from video memory, the rest from the slot.
    for (const uint32_t y : {0u, 15u})
        EXPECT_EQ(pixels[size_t(y) * 320 + 160] & 0xFFFFFF, 0x404040u) << "row " << y;
    for (const uint32_t y : {16u, 120u, 239u})
        EXPECT_EQ(pixels[size_t(y) * 320 + 160] & 0xFFFFFF, 0xFFFFFFu) << "row " << y;
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
}

TEST_F(D3D12ScanOutPostTest, AConsoleDisplaySwitchedOffShowsBlackUntilItIsOnAgain)
{
    D3D12Renderer::Impl& impl = startDrawing({}, RendererOptions{});
    ASSERT_EQ(greyFrame(impl, 0x40)[0] & 0xFFFFFF, 0x404040u);
    const auto frameWithDisplay = [&](uint64_t number, bool enabled) {
        console.publishedDisplay.enabled = enabled;
        FrameInput input;
        input.frame = number;
        input.gpu = &console;
        input.capture = &capture;
        renderer->takeFrame(input);
        return presented();
    };
    const std::vector<uint32_t> off = frameWithDisplay(2, false);
    ASSERT_EQ(off.size(), size_t(320) * 240);
    EXPECT_TRUE(D3D12HubProbe::display(impl).off);
    for (const size_t at : {size_t(0), size_t(120) * 320 + 160, off.size() - 1})
        EXPECT_EQ(off[at] & 0xFFFFFF, 0u) << "pixel " << at;
    // Video memory kept its picture: switched on again, the display shows it.
    EXPECT_EQ(frameWithDisplay(3, true)[size_t(120) * 320 + 160] & 0xFFFFFF, 0x404040u);
    EXPECT_FALSE(D3D12HubProbe::display(impl).off);
}

// The scan-out clears its target only where the picture leaves some of it uncovered: a
// window of the picture's shape takes the picture over all of it, uncleared; a wider one
// shows the picture between black bars cleared first.
TEST_F(D3D12ScanOutPostTest, TheTargetIsClearedOnlyWhereThePictureLeavesSomeOfItUncovered)
{
    struct Case {
        int32_t width;
        bool cleared;
    };
    for (const Case c : {Case{320, false}, Case{400, true}}) {
        window.clientWidth = c.width;
        window.clientHeight = 240;
        D3D12Renderer::Impl& impl = startDrawing({}, RendererOptions{});
        const std::vector<uint32_t> pixels = greyFrame(impl, 0x40);
        ASSERT_EQ(pixels.size(), size_t(c.width) * 240);
        const uint64_t draws = D3D12HubProbe::scanOutDraws(impl);
        EXPECT_GT(draws, 0u);
        EXPECT_EQ(D3D12HubProbe::scanOutClears(impl), c.cleared ? draws : 0u) << c.width;
        const int32_t left = (c.width - 320) / 2;
        EXPECT_EQ(D3D12HubProbe::shownRect(impl), (DisplayFit::Rect{left, 0, 320, 240})) << c.width;
        for (const int32_t x : {left, left + 160, left + 319})
            EXPECT_EQ(pixels[size_t(120) * size_t(c.width) + size_t(x)] & 0xFFFFFF, 0x404040u) << c.width << ", " << x;
        for (int32_t x = 0; x < left; ++x)
            for (const int32_t at : {x, c.width - 1 - x})
                EXPECT_EQ(pixels[size_t(120) * size_t(c.width) + size_t(at)] & 0xFFFFFF, 0u) << "the bar at " << at;
        scope.reset();
        renderer.reset();
    }
}

// The main report's lines between two named lines of it.
std::string reportSpan(const std::string& report, const std::string& from, const std::string& to)
{
    const size_t start = report.find(from);
    const size_t end = report.find(to, start == std::string::npos ? 0 : start);
    if (start == std::string::npos || end == std::string::npos)
        return "no " + from + " in:\n" + report;
    const size_t lineStart = report.rfind('\n', start) + 1;
    return report.substr(lineStart, report.find('\n', end) + 1 - lineStart);
}

TEST_F(D3D12ScanOutPostTest, TheMainReportTellsTheChainsStagesRunsAndLayer)
{
    RendererOptions options = advancedSun();
    options.sunShafts = 0.5f;
    D3D12Renderer::Impl& impl = startDrawing({}, options);
    // The first frame, of nothing, skips the chain; the second runs it.
    static_cast<void>(greyFrame(impl, 0x80, true));
    D3D12HubProbe::builder(impl).mainView.count = 3;
    D3D12HubProbe::builder(impl).mainView.largestKey = 17;
    const std::string report = renderer->info("");
    EXPECT_EQ(
        reportSpan(report, "    stages: ", "    layers: "),
        R"(    stages: bloom on (threshold 0.90, strength 0.15), sun bloom 1.00, shafts 0.50, flare 1.00, corona x1.00; chain 160x120 x6 levels over 1 frames
    ran: composite 1 frames, skipped 1 with nothing to add; shafts 0; this frame layer yes, chain yes, shafts no, ghosts no
    layers: the scene is the 3 batches up to submission index 17; everything after it is the game's own overlay; the coverage plane was written beside the colour, cleared whole, because the plane was not collected last frame, one sample (1 whole clears over the run)
)");

    // A frame that draws nothing keeps the plane; one that does not collect it has none.
    D3D12HubProbe::builder(impl).batches.clear();
    D3D12HubProbe::builder(impl).vertices.clear();
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_NE(renderer->info("").find("the coverage plane was preserved because this frame painted nothing (1 whole "
                                      "clears over the run)"),
              std::string::npos);
    D3D12HubProbe::sunPost(impl).collected = false;
    D3D12HubProbe::sunPost(impl).collection = "not at all - the plane was not collected";
    EXPECT_NE(renderer->info("").find("the coverage plane was not collected this frame, so the composite has none"),
              std::string::npos);
    scope.reset();
    renderer.reset();

    // The console's sun: no lines of the chain.
    D3D12Renderer::Impl& console = startDrawing({}, RendererOptions{});
    static_cast<void>(greyFrame(console, 0x80));
    EXPECT_EQ(renderer->info("").find("    stages: bloom"), std::string::npos);
}

TEST_F(D3D12ScanOutPostTest, TheSunInViewDrawsItsShaftsFromTheLayersSun)
{
    D3D12Renderer::Impl& impl = startDrawing({{"debug.sun_show", "shafts"}}, advancedSun());
    EXPECT_EQ(greyFrame(impl, 0x80)[size_t(120) * 320 + 160] & 0xFFFFFF, 0x000000u) << "no sun: no shafts";
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).shaftFrames, 0u);

    // The picture on display drew its sun at the display's middle, and the whole layer is
    // the sun's: the next refresh draws the shafts from the grey under it.
    D3D12HubProbe::resolve(impl).ledger.open(impl.displayRect(), true, false, 2);
    D3D12HubProbe::resolve(impl).sunBodies.keep(D3D12HubProbe::resolve(impl).ledger.currentPicture,
                                                {true, 160.0f, 120.0f, 1.0f});
    const float sun[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    D3D12HubProbe::gpu(impl).openCommandList();
    clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::sunPost(impl).planes.layer, sun);
    const std::vector<uint32_t> shafts = presented();
    EXPECT_TRUE(D3D12HubProbe::sunPost(impl).stages.shafts);
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).shaftFrames, 1u);
    // The grey's own light, streaming from the sun.
    const uint32_t middle = shafts[size_t(120) * 320 + 160];
    EXPECT_GT(channel(middle, 0), 0x10u);
    EXPECT_EQ(channel(middle, 8), channel(middle, 0));
    EXPECT_EQ(channel(middle, 16), channel(middle, 0));
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;

    // The sun gone from view, the next refresh draws no shafts: their buffer, drawn last, is
    // cleared black once, and not again while no shafts are drawn.
    D3D12HubProbe::resolve(impl).sunBodies.keep(D3D12HubProbe::resolve(impl).ledger.currentPicture,
                                                {false, 160.0f, 120.0f, 1.0f});
    const uint64_t clears = D3D12HubProbe::sunPost(impl).blackClears;
    for (int refresh = 0; refresh < 2; ++refresh) {
        EXPECT_EQ(presented()[size_t(120) * 320 + 160] & 0xFFFFFF, 0x000000u) << "no sun: no shafts";
        EXPECT_FALSE(D3D12HubProbe::sunPost(impl).stages.shafts);
        EXPECT_EQ(D3D12HubProbe::sunPost(impl).shaftFrames, 1u);
        EXPECT_EQ(D3D12HubProbe::sunPost(impl).blackClears, clears + 1) << "refresh " << refresh;
    }
}

TEST_F(D3D12ScanOutPostTest, ThePostChainRunsOnlyForTheAdvancedSunOverACollectedLayer)
{
    // The console's sun: the plain picture pass, no planes.
    D3D12Renderer::Impl& impl = startDrawing({}, RendererOptions{});
    EXPECT_EQ(greyFrame(impl, 0x40)[0] & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).composited, 0u);
    EXPECT_FALSE(D3D12HubProbe::sunPost(impl).planes.layer.resource);
    scope.reset();
    renderer.reset();

    // The advanced sun without bloom wants no layer: the frame does not collect it. With
    // bloom turned on, the next refresh over that frame still has no layer to spread.
    RendererOptions noBloom = advancedSun();
    noBloom.bloom = false;
    D3D12Renderer::Impl& uncollected = startDrawing({}, noBloom);
    EXPECT_EQ(greyFrame(uncollected, 0x40)[0] & 0xFFFFFF, 0x404040u);
    EXPECT_FALSE(D3D12HubProbe::sunPost(uncollected).collected);
    EXPECT_EQ(D3D12HubProbe::sunPost(uncollected).collection, "not at all - the plane was not collected");
    D3D12HubProbe::planes(uncollected).setOptions(advancedSun());
    EXPECT_EQ(presented()[0] & 0xFFFFFF, 0x404040u);
    EXPECT_TRUE(D3D12HubProbe::sunPost(uncollected).stages.chain);
    EXPECT_EQ(D3D12HubProbe::sunPost(uncollected).composited, 0u);
}

TEST_F(D3D12ScanOutPostTest, TheDepthViewShowsDistanceOrAGridOverTheWorldOnDisplay)
{
    struct Case {
        DepthView view;
        LedgerRect world;
        uint32_t expected;
        const char* what;
    };
    const Case cases[] = {
        {DepthView::distance, {0, 0, 320, 240}, 0x404040, "a quarter of the way: 0.25 over a depth of 1"},
        {DepthView::grid, {0, 0, 320, 240}, 0xFFFFFF, "the ground's grid line at the camera"},
        {DepthView::distance, {400, 0, 720, 240}, 0x000000, "no world the display shows: nothing drawn"},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.depth = true;
        options.depthShow = c.view;
        D3D12Renderer::Impl& impl = startDrawing({}, options);
        makeTarget(impl);
        const float one[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        ASSERT_TRUE(makeTargetOfFormat(D3D12HubProbe::gpu(impl), 32, 16, D3D12HubProbe::sceneDepth(impl).target,
                                       DXGI_FORMAT_R32_FLOAT, one, nullptr));
        clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::sceneDepth(impl).target, one);
        keepWorldView(impl, c.world, 0.25f);
        const bool drawn = impl.drawDepthShow(target, {0, 0, 32, 16}, false);
        EXPECT_EQ(drawn, c.expected != 0) << c.what;
        const std::vector<uint32_t> pixels = targetPixels(impl);
        ASSERT_EQ(pixels.size(), size_t(32) * 16);
        for (const size_t at : {size_t(0), size_t(8) * 32 + 16, size_t(32) * 16 - 1})
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(double(channel(pixels[at], shift)), double(channel(c.expected, shift)), 1.0)
                    << c.what << " at " << at;
        EXPECT_EQ(D3D12HubProbe::depthViewsDrawn(impl), drawn ? 1u : 0u);
        target.reset();
        scope.reset();
        renderer.reset();
    }
}

TEST_F(D3D12ScanOutPostTest, TheMotionViewShowsTheMotionsDirectionAndLength)
{
    struct Case {
        int32_t show;
        float motion;
        uint32_t expected;
        const char* what;
    };
    const Case cases[] = {
        {1, 1.0f, 0x006060, "one pixel to the right: cyan at three eighths"},
        {1, 0.0f, 0x0A0A0A, "no motion: dark grey"},
        {0, 1.0f, 0x000000, "debug.motion_show off: nothing drawn"},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.motionShow = c.show;
        D3D12Renderer::Impl& impl = startDrawing({}, options);
        makeTarget(impl);
        const float motion[4] = {c.motion, 0.0f, 0.0f, 0.0f};
        // The motion target holds the display's rectangle of the world's picture.
        ASSERT_TRUE(makeTargetOfFormat(D3D12HubProbe::gpu(impl), 320, 240, D3D12HubProbe::sceneDepth(impl).motionTarget,
                                       DXGI_FORMAT_R16G16_FLOAT, motion, nullptr));
        clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::sceneDepth(impl).motionTarget, motion);
        keepWorldView(impl, {0, 0, 320, 240}, 1.0f);
        EXPECT_EQ(impl.drawMotionShow(target, {0, 0, 32, 16}, false), c.show != 0) << c.what;
        const std::vector<uint32_t> pixels = targetPixels(impl);
        ASSERT_EQ(pixels.size(), size_t(32) * 16);
        for (const size_t at : {size_t(0), size_t(8) * 32 + 16})
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(double(channel(pixels[at], shift)), double(channel(c.expected, shift)), 1.0)
                    << c.what << " at " << at;
        target.reset();
        scope.reset();
        renderer.reset();
    }
}

} // namespace
} // namespace qv::test
