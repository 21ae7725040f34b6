// The frame's carry: with an upscaler chosen, a world drawn in radiance into a picture of
// its own is drawn at the render scale into the world's own set, the frame's draws bound to
// it, and resolved into the picture through the upscaler, DLSS's evaluation first (which
// says why it cannot run here, the plain filter carrying the world in its place).
#include "render/d3d12/d3d12_renderer_rig.h"
#include "render/d3d12/model/d3d12_model_asset_fixture.h"

#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "world/atmosphere/atmo_constants.h"

#include <cstring>

namespace qv::test {
namespace {

using D3D12WorldCarryStepTest = D3D12RendererRig;

FrameDestination radiancePicture()
{
    FrameDestination destination;
    destination.ownPicture = true;
    destination.linear = true;
    destination.pictureMap.width = 320;
    destination.pictureMap.height = 240;
    destination.pictureMap.targetWidth = 320;
    destination.pictureMap.targetHeight = 240;
    return destination;
}

TEST_F(D3D12WorldCarryStepTest, TheWorldIsCarriedAtTheRenderScaleAndResolvedThroughTheUpscaler)
{
    RendererOptions options;
    options.upscaler = Upscaler::dlss;
    options.renderScale = 0.5f;
    options.jitter = true;
    options.depth = true;
    auto renderer = make({}, {}, options);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    impl.planes.setOptions(options);
    ASSERT_TRUE(impl.pictureTargets.ensurePictureTargets(320, 240, true)) << impl.pictureTargets.set.error;
    ASSERT_TRUE(impl.pictureTargets.ensurePictureSlot(0, 320, 240, true)) << impl.pictureTargets.set.error;
    impl.gpu.openCommandList();

    FrameDestination destination = radiancePicture();
    PictureResult picture;
    picture.modern = true;
    ASSERT_TRUE(impl.decideCarry(picture, destination)) << impl.upscalePlan.reason;
    EXPECT_TRUE(destination.worldCarried);
    EXPECT_EQ(impl.upscalePlan.reason, "");
    EXPECT_EQ(impl.worldCarry.width, 160u);
    EXPECT_EQ(impl.worldCarry.height, 120u);
    EXPECT_EQ(impl.worldCarry.colour.format, DXGI_FORMAT_R16G16B16A16_FLOAT) << "the modern world's light";

    // The frame's draws go into the world's set, through the map onto it.
    impl.bindFrameConstants(destination);
    impl.frameDestination = destination;
    EXPECT_EQ(impl.frameMap.targetWidth, 160u);
    EXPECT_FLOAT_EQ(impl.frameMap.scaleX, 0.5f);
    EXPECT_EQ(impl.drawState.targets[0], &impl.worldCarry.colour);
    EXPECT_EQ(impl.drawState.depthTarget, &impl.worldCarry.depth);
    EXPECT_EQ(impl.drawState.viewport.Width, 160.0f);

    // The models are drawn into the world's set too, jittered by the frame's offset, their
    // textures by the render scale's mip bias.
    aimModelCamera(impl.modelCamera);
    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    EXPECT_EQ(frame.picture, &impl.worldCarry.colour);
    EXPECT_EQ(frame.depth, &impl.worldCarry.depth);
    ASSERT_TRUE(impl.upscalePlan.jitterOn);
    EXPECT_NE(impl.upscalePlan.jitterY, 0.0f);
    EXPECT_EQ(frame.jitter, (std::array<float, 2>{impl.upscalePlan.jitterX, impl.upscalePlan.jitterY}));
    EXPECT_FLOAT_EQ(frame.mipBias, impl.upscalePlan.mipBias);
    EXPECT_EQ(frame.viewport[2], 160.0f) << "the view at the render scale";

    // The world's picture step resolves it: DLSS's evaluation is reached and says why it
    // cannot run, and the plain filter carries the world into the picture.
    const float grey[4] = {0.25f, 0.5f, 0.75f, 1};
    clearColourTarget(impl.gpu, impl.worldCarry.colour, grey);
    AtmoConstants atmo;
    atmo.atmoGrade = {1, 1, 1, 1};
    std::memcpy(impl.viewConstants.data(), &atmo, sizeof atmo);
    impl.frameDestination = destination;
    impl.frameRadiance = true;
    impl.resolveCarriedWorld(destination);
    impl.finishWorldStep();
    EXPECT_EQ(impl.upscalerEval.fallbacks(), 1u);
    EXPECT_EQ(impl.upscalerEval.note(), "no depth plane or motion target");
    EXPECT_EQ(impl.worldCarry.carries, 1u);
    EXPECT_EQ(impl.worldsPlaced, 1u);
    EXPECT_EQ(impl.drawFailures + impl.upscaleSet.failedDraws, 0u) << impl.drawState.failure;
    impl.gpu.submit(false);
    impl.gpu.finish();
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(impl.gpu.readPlaneRect(impl.pictureTargets.slots[0].colour, 200, 150, 1, 1, bytes, pitch));
    EXPECT_NE(bytes[0] | bytes[1] | bytes[2], 0) << "the carried world's light in the picture";
}

} // namespace
} // namespace qv::test
