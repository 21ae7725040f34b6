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
        D3D12HubProbe::planes(impl).setOptions(options);
        D3D12HubProbe::resolve(impl).noGroundFolder = true;
        D3D12HubProbe::worldRect(impl) = {0, 0, 320, 240};
        const float white[4] = {1, 1, 1, 1};
        D3D12HubProbe::gpu(impl).openCommandList();
        clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::planes(impl).vramMirror, white);
        addRectangle(D3D12HubProbe::builder(impl), BatchKind::fill, 16, 16, 64, 64, 0x000000FF).sequence = 0;
        ConsoleBatch marker; // the world's models, where the title draws its world
        marker.batchKind = BatchKind::marker;
        marker.sequence = 1;
        D3D12HubProbe::builder(impl).batches.push_back(marker);
        D3D12HubProbe::builder(impl).mainView.count =
            2; // the fill and the marker, as the builder counts the world's batches
        return impl;
    }
    void drawOne(D3D12Renderer::Impl& impl)
    {
        ++D3D12HubProbe::framesHooked(impl);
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
    ASSERT_TRUE(D3D12HubProbe::frameDestination(impl).ownPicture);
    EXPECT_TRUE(D3D12HubProbe::upscalePlan(impl).active) << D3D12HubProbe::upscalePlan(impl).reason;
    EXPECT_EQ(D3D12HubProbe::upscalePlan(impl).renderScale, 0.5f);
    const D3D12PictureSlot& slot =
        D3D12HubProbe::pictureTargets(impl).slots[D3D12HubProbe::frameDestination(impl).slot];
    ASSERT_TRUE(D3D12HubProbe::worldCarry(impl).colour.resource);
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).width, slot.colour.width / 2) << "the world's set at half the picture";
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).height, slot.colour.height / 2);
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).colourFormat, DXGI_FORMAT_R16G16B16A16_FLOAT)
        << "the modern world's set holds light";
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).carries, 1u) << "carried once, when the picture is finished";
    EXPECT_FALSE(D3D12HubProbe::frameDestination(impl).worldCarried)
        << "after the carry the frame draws into the picture";
    EXPECT_EQ(D3D12HubProbe::frameWalk(impl).commandMap(), "s.");
    EXPECT_EQ(D3D12HubProbe::picturesStarted(impl), 0u) << "a carried picture is not cleared";
    EXPECT_EQ(D3D12HubProbe::upscaleSet(impl).failedDraws + D3D12HubProbe::worldCarry(impl).drawsRefused, 0u)
        << D3D12HubProbe::drawState(impl).failure;
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;

    D3D12Texture& picture =
        D3D12HubProbe::pictureTargets(impl).slots[D3D12HubProbe::frameDestination(impl).slot].colour;
    EXPECT_EQ(picturePixelAt(impl, picture, 40, 40), 0xFF0000u) << "the fill, drawn into the world and carried";
    EXPECT_EQ(picturePixelAt(impl, picture, 200, 200), 0x000000u) << "the world's set cleared black";
    EXPECT_EQ(picturePixelAt(impl, D3D12HubProbe::planes(impl).vramMirror, 40, 40), 0xFF0000u)
        << "the picture placed in the mirror";
    EXPECT_EQ(picturePixelAt(impl, D3D12HubProbe::planes(impl).vramMirror, 600, 400), 0xFFFFFFu);

    drawOne(impl);
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).carries, 2u);
    EXPECT_EQ(D3D12HubProbe::upscalePlan(impl).carried[0] + D3D12HubProbe::upscalePlan(impl).carried[1], 2u);
}

TEST_F(D3D12WorldCarryFrameTest, WithoutAnUpscalerTheWorldIsDrawnInThePictureAndTheSetLetGo)
{
    D3D12Renderer::Impl& impl = frameWith(modernWorld(Upscaler::plain, 1.0f));
    drawOne(impl);
    ASSERT_TRUE(D3D12HubProbe::worldCarry(impl).colour.resource);
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).width,
              D3D12HubProbe::pictureTargets(impl).slots[D3D12HubProbe::frameDestination(impl).slot].colour.width)
        << "at scale 1 the set is the picture's size";

    // Drawn into itself, the picture is started and ended under the frame's GPU probes.
    EXPECT_EQ(renderer->info("gputime probes on"), "gpu probes on, timings cleared\n");
    RendererOptions off = modernWorld(Upscaler::none, 0.5f);
    D3D12HubProbe::planes(impl).setOptions(off);
    const std::vector<std::string> probes = probesOf(impl, [&] { drawOne(impl); });
    EXPECT_EQ(probes,
              (std::vector<std::string>{"picture: before its start", "picture: its targets cleared",
                                        "world: before its trails", "world: its trails", "world: its depth and motion",
                                        "picture: the modern world", "picture: resolved for the mirror",
                                        "picture: into the mirror", "picture: the frame after its world"}));
    EXPECT_FALSE(D3D12HubProbe::upscalePlan(impl).active);
    EXPECT_EQ(D3D12HubProbe::upscalePlan(impl).reason, "renderer.upscaler is off");
    EXPECT_EQ(D3D12HubProbe::upscalePlan(impl).renderScale, 1.0f) << "whatever renderer.render_scale says";
    EXPECT_FALSE(D3D12HubProbe::worldCarry(impl).colour.resource) << "the set is let go";
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).carries, 1u);
    EXPECT_EQ(D3D12HubProbe::picturesStarted(impl), 1u) << "the picture is cleared and drawn into itself";
    D3D12Texture& picture =
        D3D12HubProbe::pictureTargets(impl).slots[D3D12HubProbe::frameDestination(impl).slot].colour;
    EXPECT_EQ(picturePixelAt(impl, picture, 40, 40), 0xFF0000u);
}

TEST_F(D3D12WorldCarryFrameTest, AWorldWithoutAPictureOfItsOwnIsNotCarried)
{
    D3D12Renderer::Impl& impl = frameWith(modernWorld(Upscaler::plain, 0.5f));
    D3D12HubProbe::worldRect(impl) = {};
    D3D12HubProbe::builder(impl).batches.clear();
    drawOne(impl);
    EXPECT_FALSE(D3D12HubProbe::upscalePlan(impl).active);
    EXPECT_FALSE(D3D12HubProbe::frameDestination(impl).worldCarried);
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).carries, 0u);
    EXPECT_FALSE(D3D12HubProbe::upscalePlan(impl).jitterOn);
}

} // namespace
} // namespace qv::test
