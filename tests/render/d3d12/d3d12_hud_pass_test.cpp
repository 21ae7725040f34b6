// The recreated HUD drawn by the Direct3D 12 renderer through the executor on lavapipe:
// the HUD stage lays out the title's shapes for the canvas and the overlay draws them.
#include "d3d12_renderer_rig.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/d3d12_readbacks.h"
#include "render/d3d12/d3d12_target_clears.h"
#include "render/hud/hud_square_title.h"
#include "render/hud/hud_stage.h"
#include "render/options/renderer_options.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::test {
namespace {

using D3D12HudPassTest = D3D12RendererRig;

TEST_F(D3D12HudPassTest, TheStagesSquareIsDrawnOverThePictureInsideItsCanvas)
{
    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
    std::string reason;
    ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    gfx::D3d12ExecutorScope scope(*static_cast<gfx::D3d12Device*>(impl.gpu.device()), *executor);
    ASSERT_EQ(impl.startHudOverlay(), "");

    D3D12TextureDesc desc;
    desc.width = 64;
    desc.height = 48;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.renderTarget = true;
    desc.shaderView = true;
    D3D12Texture target;
    ASSERT_TRUE(impl.gpu.createCommittedTexture(desc, target, &reason)) << reason;
    const float blue[4] = {0, 0, 1, 1};
    clearColourTarget(impl.gpu, target, blue);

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
    impl.drawHud(stage, empty, target, 64, 48, false);
    EXPECT_EQ(impl.hudOverlay.framesDrawn(), 0u) << "an empty canvas draws nothing";

    impl.drawHud(stage, layout, target, 64, 48, false);
    EXPECT_EQ(impl.hudOverlay.framesDrawn(), 1u);
    EXPECT_GE(impl.hudOverlay.counts().groups, 1u);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(readTextureRect(impl.gpu, target, 0, 0, 64, 48, 4, bytes), "");
    const auto at = [&](uint32_t x, uint32_t y) {
        uint32_t p = 0;
        std::memcpy(&p, &bytes[(size_t(y) * 64 + x) * 4], 4);
        return p;
    };
    EXPECT_EQ(at(24, 24), 0xFFFFFFFFu) << "inside the square, at twice the console's units";
    EXPECT_EQ(at(4, 4), 0xFFFF0000u) << "the picture outside it";
    EXPECT_EQ(at(40, 40), 0xFFFF0000u);
}

} // namespace
} // namespace qv::test
