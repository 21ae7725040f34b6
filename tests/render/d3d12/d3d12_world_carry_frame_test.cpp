// The frame's carry on lavapipe: with the plain upscaler the modern world is drawn into the
// world's own set at the render scale and carried into the frame's picture, which lands in
// the mirror; with the upscaler off, or without a picture of its own, nothing is carried and
// the plan says why; turning the upscaler off lets the set go.
#include "d3d12_picture_pixels.h"
#include "d3d12_renderer_rig.h"
#include "render/frame/console_rect_fixture.h"

#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/frame/console_batch.h"

#include <cstring>
#include <string>
#include <vector>

namespace qv::test {
namespace {

class D3D12WorldCarryFrameTest : public D3D12RendererRig {
protected:
    // The modern world on a stage with no ground, a red fill inside the world's rectangle
    // before the world's models.
    D3D12Renderer::Impl& frameWith(const RendererOptions& options)
    {
        renderer = make({}, {}, options);
        start(*renderer);
        D3D12Renderer::Impl& impl = renderer->impl();
        impl.planes.setOptions(options);
        impl.resolve.noGroundFolder = true;
        impl.worldRect = {0, 0, 320, 240};
        const float white[4] = {1, 1, 1, 1};
        impl.gpu.openCommandList();
        clearColourTarget(impl.gpu, impl.planes.vramMirror, white);
        addRectangle(impl.builder, BatchKind::fill, 16, 16, 64, 64, 0x000000FF).sequence = 0;
        ConsoleBatch marker; // the world's models, where the title draws its world
        marker.batchKind = BatchKind::marker;
        marker.sequence = 1;
        impl.builder.batches.push_back(marker);
        impl.builder.mainView.count = 2; // the fill and the marker, as the builder counts the world's batches
        return impl;
    }
    void drawOne(D3D12Renderer::Impl& impl)
    {
        ++impl.framesHooked;
        impl.drawFrame();
    }

    std::unique_ptr<D3D12Renderer> renderer;
};

RendererOptions modernWorld(Upscaler upscaler, float scale)
{
    RendererOptions options;
    options.terrainMode = TerrainMode::modern;
    options.upscaler = upscaler;
    options.renderScale = scale;
    return options;
}

TEST_F(D3D12WorldCarryFrameTest, ThePlainUpscalerCarriesTheWorldDrawnAtTheRenderScaleIntoThePicture)
{
    D3D12Renderer::Impl& impl = frameWith(modernWorld(Upscaler::plain, 0.5f));
    drawOne(impl);
    ASSERT_TRUE(impl.frameDestination.ownPicture);
    EXPECT_TRUE(impl.upscalePlan.active) << impl.upscalePlan.reason;
    EXPECT_EQ(impl.upscalePlan.renderScale, 0.5f);
    const D3D12PictureSlot& slot = impl.pictureTargets.slots[impl.frameDestination.slot];
    ASSERT_TRUE(impl.worldCarry.colour.resource);
    EXPECT_EQ(impl.worldCarry.width, slot.colour.width / 2) << "the world's set at half the picture";
    EXPECT_EQ(impl.worldCarry.height, slot.colour.height / 2);
    EXPECT_EQ(impl.worldCarry.colourFormat, DXGI_FORMAT_R16G16B16A16_FLOAT) << "the modern world's set holds light";
    EXPECT_EQ(impl.worldCarry.carries, 1u) << "carried once, when the picture is finished";
    EXPECT_FALSE(impl.frameDestination.worldCarried) << "after the carry the frame draws into the picture";
    EXPECT_EQ(impl.frameWalk.commandMap(), "s.");
    EXPECT_EQ(impl.picturesStarted, 0u) << "a carried picture is not cleared";
    EXPECT_EQ(impl.upscaleSet.failedDraws + impl.worldCarry.drawsRefused, 0u) << impl.drawState.failure;
    EXPECT_EQ(impl.drawFailures, 0u) << impl.drawState.failure;

    D3D12Texture& picture = impl.pictureTargets.slots[impl.frameDestination.slot].colour;
    EXPECT_EQ(picturePixelAt(impl, picture, 40, 40), 0xFF0000u) << "the fill, drawn into the world and carried";
    EXPECT_EQ(picturePixelAt(impl, picture, 200, 200), 0x000000u) << "the world's set cleared black";
    EXPECT_EQ(picturePixelAt(impl, impl.planes.vramMirror, 40, 40), 0xFF0000u) << "the picture placed in the mirror";
    EXPECT_EQ(picturePixelAt(impl, impl.planes.vramMirror, 600, 400), 0xFFFFFFu);

    drawOne(impl);
    EXPECT_EQ(impl.worldCarry.carries, 2u);
    EXPECT_EQ(impl.upscalePlan.carried[0] + impl.upscalePlan.carried[1], 2u);
}

TEST_F(D3D12WorldCarryFrameTest, WithoutAnUpscalerTheWorldIsDrawnInThePictureAndTheSetLetGo)
{
    D3D12Renderer::Impl& impl = frameWith(modernWorld(Upscaler::plain, 1.0f));
    drawOne(impl);
    ASSERT_TRUE(impl.worldCarry.colour.resource);
    EXPECT_EQ(impl.worldCarry.width, impl.pictureTargets.slots[impl.frameDestination.slot].colour.width)
        << "at scale 1 the set is the picture's size";

    // Drawn into itself, the picture is started and ended under the frame's GPU probes.
    EXPECT_EQ(renderer->info("gputime probes on"), "gpu probes on, timings cleared\n");
    RendererOptions off = modernWorld(Upscaler::none, 0.5f);
    impl.planes.setOptions(off);
    const std::vector<std::string> probes = probesOf(impl, [&] { drawOne(impl); });
    EXPECT_EQ(probes, (std::vector<std::string>{"picture: before its start", "picture: its targets cleared",
                                                "picture: the modern world", "picture: resolved for the mirror",
                                                "picture: into the mirror", "picture: the frame after its world"}));
    EXPECT_FALSE(impl.upscalePlan.active);
    EXPECT_EQ(impl.upscalePlan.reason, "renderer.upscaler is off");
    EXPECT_EQ(impl.upscalePlan.renderScale, 1.0f) << "whatever renderer.render_scale says";
    EXPECT_FALSE(impl.worldCarry.colour.resource) << "the set is let go";
    EXPECT_EQ(impl.worldCarry.carries, 1u);
    EXPECT_EQ(impl.picturesStarted, 1u) << "the picture is cleared and drawn into itself";
    D3D12Texture& picture = impl.pictureTargets.slots[impl.frameDestination.slot].colour;
    EXPECT_EQ(picturePixelAt(impl, picture, 40, 40), 0xFF0000u);
}

TEST_F(D3D12WorldCarryFrameTest, AWorldWithoutAPictureOfItsOwnIsNotCarried)
{
    D3D12Renderer::Impl& impl = frameWith(modernWorld(Upscaler::plain, 0.5f));
    impl.worldRect = {};
    impl.builder.batches.clear();
    drawOne(impl);
    EXPECT_FALSE(impl.upscalePlan.active);
    EXPECT_FALSE(impl.frameDestination.worldCarried);
    EXPECT_EQ(impl.worldCarry.carries, 0u);
    EXPECT_FALSE(impl.upscalePlan.jitterOn);
}

} // namespace
} // namespace qv::test
