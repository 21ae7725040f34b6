// The recreated HUD drawn by the Direct3D 12 renderer through the executor on lavapipe:
// the HUD stage lays out the title's shapes for the canvas and the overlay draws them.
#include "console/gpu.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/capture/scene_capture.h"
#include "render/d3d12/d3d12_renderer_rig.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/frame_input.h"
#include "render/hud/hud_square_title.h"
#include "render/hud/hud_stage.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qv::test {
namespace {

// A started renderer drawing through the executor, and RGBA8 targets of its device.
class D3D12HudPassTest : public D3D12RendererRig {
protected:
    void open()
    {
        std::string reason;
        ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
        renderer = make();
        start(*renderer);
        scope = std::make_unique<gfx::D3d12ExecutorScope>(
            *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(renderer->impl()).device()), *executor);
    }
    void TearDown() override
    {
        scope.reset();
        renderer.reset();
        D3D12RendererRig::TearDown();
    }
    D3D12Texture target(uint32_t width, uint32_t height)
    {
        D3D12TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.renderTarget = true;
        desc.shaderView = true;
        D3D12Texture out;
        std::string reason;
        EXPECT_TRUE(D3D12HubProbe::gpu(renderer->impl()).createCommittedTexture(desc, out, &reason)) << reason;
        return out;
    }

    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<D3D12Renderer> renderer;
    std::unique_ptr<gfx::D3d12ExecutorScope> scope;
    // The console's frame and the title a renderer reads, which outlive it.
    Gpu console;
    SceneCapture capture;
    SquareHudTitle title;
};

TEST_F(D3D12HudPassTest, TheStagesSquareIsDrawnOverThePictureInsideItsCanvas)
{
    ASSERT_NO_FATAL_FAILURE(open());
    D3D12Renderer::Impl& impl = renderer->impl();
    ASSERT_EQ(impl.startHudOverlay(), "");

    D3D12Texture picture = target(64, 48);
    ASSERT_TRUE(picture.resource);
    const float blue[4] = {0, 0, 1, 1};
    clearColourTarget(D3D12HubProbe::gpu(impl), picture, blue);

    RendererOptions options;
    options.hudMode = LayerMode::advanced;
    options.hudSamples = 1;
    SquareHudTitle title;
    title.x0 = 8.0f;
    title.y0 = 8.0f;
    title.x1 = 16.0f;
    title.y1 = 16.0f;
    HudStage stage;
    stage.settings = &options;
    stage.title = &title;
    stage.overlayAble = stage.overlayStarted = true;
    stage.recreated = true;
    stage.keep({{1}, 2, 2});
    // A 32 × 24 console picture at twice its size, its canvas from (0, 0).
    CanvasLayout layout;
    layout.consoleHeight = 24;
    layout.pictureHeight = 48;
    layout.canvasWidth = 64;
    layout.canvasHeight = 48;

    CanvasLayout empty = layout;
    empty.canvasWidth = 0;
    impl.drawHud(stage, empty, picture, 64, 48, false);
    EXPECT_EQ(D3D12HubProbe::hud(impl).overlay().framesDrawn(), 0u) << "an empty canvas draws nothing";

    impl.drawHud(stage, layout, picture, 64, 48, false);
    EXPECT_EQ(D3D12HubProbe::hud(impl).overlay().framesDrawn(), 1u);
    EXPECT_GE(D3D12HubProbe::hud(impl).overlay().counts().groups, 1u);
    // Its CPU steps among the frame's named times.
    std::vector<std::string> names;
    for (const NamedTimes::Entry& entry : D3D12HubProbe::frameTimes(impl).named.entries())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"HUD's shapes made (inside the HUD)",
                                               "HUD's shapes: the title's draw (the rest of them the tessellation)",
                                               "HUD's mesh uploaded and drawn (inside the HUD)"}));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(readRect(D3D12HubProbe::gpu(impl), picture, 0, 0, 64, 48, 4, bytes), "");
    const auto at = [&](uint32_t x, uint32_t y) {
        uint32_t p = 0;
        std::memcpy(&p, &bytes[(size_t(y) * 64 + x) * 4], 4);
        return p;
    };
    EXPECT_EQ(at(24, 24), 0xFFFFFFFFu) << "inside the square, at twice the console's units";
    EXPECT_EQ(at(4, 4), 0xFFFF0000u) << "the picture outside it";
    EXPECT_EQ(at(40, 40), 0xFFFF0000u);
}

TEST_F(D3D12HudPassTest, AConsoleFrameWhoseTitleReadsItsHudHasItRedrawnOverThePicture)
{
    std::string reason;
    ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    RendererOptions options;
    options.hudMode = LayerMode::advanced;
    options.hudSamples = 1;
    title.x0 = 0.0f;
    title.y0 = 0.0f;
    title.x1 = 40.0f;
    title.y1 = 40.0f;
    renderer = make({}, {}, options, {}, &title);
    start(*renderer);
    scope = std::make_unique<gfx::D3d12ExecutorScope>(
        *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(renderer->impl()).device()), *executor);

    // The console's frame with its memory, as the program hands it: the frame's building
    // starts the overlay, the title reads its HUD from the memory, and the picture's
    // present draws it.
    console.publishedDisplay.enabled = true;
    console.publishedDisplay.width = 320;
    console.publishedDisplay.height = 240;
    DrawCmd fill;
    fill.kind = DrawCmd::fill;
    fill.width = 320;
    fill.height = 240;
    console.publishedDraws = {fill};
    std::vector<uint8_t> ram(2u << 20), scratchpad(1024);
    for (uint64_t frame = 1; frame <= 2; ++frame) {
        FrameInput input;
        input.frame = frame;
        input.gpu = &console;
        input.capture = &capture;
        input.ram = ram.data();
        input.scratchpad = scratchpad.data();
        renderer->takeFrame(input);
        renderer->present(PresentAsk{});
    }
    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_TRUE(D3D12HubProbe::resolve(impl).hud.overlayAble);
    EXPECT_TRUE(D3D12HubProbe::resolve(impl).hud.overlayStarted);
    EXPECT_GE(D3D12HubProbe::hud(impl).overlay().framesDrawn(), 1u);
    const std::string hud = renderer->info("hud");
    EXPECT_EQ(hud.rfind("hud state read at vsync ", 0), 0u) << hud;
    EXPECT_NE(hud.find(", of frame 2 "), std::string::npos) << hud;

    std::vector<uint32_t> picture;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(picture, width, height)) << D3D12HubProbe::pictureReads(impl).error();
    ASSERT_EQ(picture.size(), size_t(width) * height);
    ASSERT_GT(width, 0u);
    const auto at = [&](uint32_t x, uint32_t y) { return picture[size_t(y) * width + x] & 0xFFFFFFu; };
    // The square's 40 console units from the top left corner, the rest of the picture the
    // console's black fill.
    EXPECT_EQ(at(width * 20 / 320, height * 20 / 240), 0xFFFFFFu) << "inside the square";
    EXPECT_EQ(at(width * 80 / 320, height * 80 / 240), 0u) << "outside it";
}

// The HUD's composite is drawn inside the window's own rendering, after its picture: a frame
// whose HUD changed takes its shape pass (its planes' clears recorded inside it) more than the
// same frame without the recreated HUD, and nothing for the composite.
TEST_F(D3D12HudPassTest, AChangedHudAddsItsPlanesPassesAndNoRenderingOfTheWindow)
{
    const auto secondFrame = [&](LayerMode hud, uint32_t& square) {
        std::string reason;
        EXPECT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
        RendererOptions options;
        options.hudMode = hud;
        options.hudSamples = 1;
        title.x0 = title.y0 = 0.0f;
        title.x1 = title.y1 = 40.0f;
        renderer = make({}, {}, options, {}, &title);
        start(*renderer);
        scope = std::make_unique<gfx::D3d12ExecutorScope>(
            *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(renderer->impl()).device()), *executor);
        console.publishedDisplay.enabled = true;
        console.publishedDisplay.width = 320;
        console.publishedDisplay.height = 240;
        DrawCmd fill;
        fill.kind = DrawCmd::fill;
        fill.width = 320;
        fill.height = 240;
        console.publishedDraws = {fill};
        std::vector<uint8_t> ram(2u << 20), scratchpad(1024);
        uint64_t before = 0;
        std::vector<uint32_t> picture;
        uint32_t width = 0, height = 0;
        for (uint64_t frame = 1; frame <= 2; ++frame) {
            // The second frame's square is wider: its area is drawn again.
            title.x1 = frame == 1 ? 40.0f : 60.0f;
            FrameInput input;
            input.frame = frame;
            input.gpu = &console;
            input.capture = &capture;
            input.ram = ram.data();
            input.scratchpad = scratchpad.data();
            renderer->takeFrame(input);
            renderer->present(PresentAsk{});
            EXPECT_TRUE(renderer->readPicture(picture, width, height));
            if (frame == 1)
                before = executor->renderings();
        }
        const uint64_t renderings = executor->renderings() - before;
        square = width > 0 ? picture[size_t(height * 20 / 240) * width + width * 50 / 320] & 0xFFFFFFu : 0;
        scope.reset();
        renderer.reset();
        executor.reset();
        return renderings;
    };
    uint32_t withHud = 0, without = 0;
    const uint64_t recreated = secondFrame(LayerMode::advanced, withHud);
    const uint64_t console = secondFrame(LayerMode::game, without);
    EXPECT_EQ(withHud, 0xFFFFFFu) << "the wider square over the picture";
    EXPECT_EQ(without, 0u);
    // The paint and light planes' clears are recorded inside their shapes' pass.
    EXPECT_EQ(recreated, console + 1) << "the shapes' pass alone";
}

TEST_F(D3D12HudPassTest, TheHostInterfaceDrawsOnTheFramesListOverItsBackdropAndACopyIsKept)
{
    ASSERT_NO_FATAL_FAILURE(open());
    D3D12Renderer::Impl& impl = renderer->impl();

    D3D12Texture picture = target(16, 8);
    ASSERT_TRUE(picture.resource);
    impl.drawHostInterface(picture, true);
    EXPECT_EQ(D3D12HubProbe::hostInterfaceDraws(impl), 0u) << "no host interface attached";

    ID3D12GraphicsCommandList* lent = nullptr;
    D3D12HubProbe::drawHostUi(impl) = [&] { lent = D3D12HubProbe::hostUi(impl).commandList; };
    impl.drawHostInterface(picture, true);
    EXPECT_EQ(D3D12HubProbe::hostInterfaceDraws(impl), 1u);
    EXPECT_NE(lent, nullptr) << "the frame's list is lent while it draws";
    EXPECT_EQ(D3D12HubProbe::hostUi(impl).commandList, nullptr) << "and taken back";
    ASSERT_TRUE(D3D12HubProbe::pictureReads(impl).composed());
    std::vector<uint8_t> drawn, copied;
    ASSERT_EQ(readRect(D3D12HubProbe::gpu(impl), picture, 0, 0, 16, 8, 4, drawn), "");
    ASSERT_EQ(readRect(D3D12HubProbe::gpu(impl), D3D12HubProbe::windowCopy(impl), 0, 0, 16, 8, 4, copied), "");
    EXPECT_EQ((std::vector<uint8_t>(drawn.begin(), drawn.begin() + 4)), (std::vector<uint8_t>{15, 15, 18, 255}))
        << "the backdrop (0.06, 0.06, 0.07)";
    EXPECT_EQ(copied, drawn);
}

} // namespace
} // namespace qv::test
