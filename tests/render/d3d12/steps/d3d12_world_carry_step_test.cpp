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
    D3D12HubProbe::planes(impl).setOptions(options);
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl).ensurePictureTargets(320, 240, true))
        << D3D12HubProbe::pictureTargets(impl).set.error;
    ASSERT_TRUE(D3D12HubProbe::pictureTargets(impl).ensurePictureSlot(0, 320, 240, true))
        << D3D12HubProbe::pictureTargets(impl).set.error;
    D3D12HubProbe::gpu(impl).openCommandList();

    FrameDestination destination = radiancePicture();
    PictureResult picture;
    picture.modern = true;
    ASSERT_TRUE(impl.decideCarry(picture, destination)) << D3D12HubProbe::upscalePlan(impl).reason;
    EXPECT_TRUE(destination.worldCarried);
    EXPECT_EQ(D3D12HubProbe::upscalePlan(impl).reason, "");
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).width, 160u);
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).height, 120u);
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).colour.format, DXGI_FORMAT_R16G16B16A16_FLOAT)
        << "the modern world's light";

    // The frame's draws go into the world's set, through the map onto it.
    impl.bindFrameConstants(destination);
    D3D12HubProbe::frameDestination(impl) = destination;
    EXPECT_EQ(D3D12HubProbe::frameMap(impl).targetWidth, 160u);
    EXPECT_FLOAT_EQ(D3D12HubProbe::frameMap(impl).scaleX, 0.5f);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).targets[0], &D3D12HubProbe::worldCarry(impl).colour);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).depthTarget, &D3D12HubProbe::worldCarry(impl).depth);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).viewport.Width, 160.0f);

    // The models are drawn into the world's set too, jittered by the frame's offset, their
    // textures by the render scale's mip bias.
    aimModelCamera(D3D12HubProbe::modelCamera(impl));
    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    EXPECT_EQ(frame.picture, &D3D12HubProbe::worldCarry(impl).colour);
    EXPECT_EQ(frame.depth, &D3D12HubProbe::worldCarry(impl).depth);
    ASSERT_TRUE(D3D12HubProbe::upscalePlan(impl).jitterOn);
    EXPECT_NE(D3D12HubProbe::upscalePlan(impl).jitterY, 0.0f);
    EXPECT_EQ(frame.jitter, (std::array<float, 2>{D3D12HubProbe::upscalePlan(impl).jitterX,
                                                  D3D12HubProbe::upscalePlan(impl).jitterY}));
    EXPECT_FLOAT_EQ(frame.mipBias, D3D12HubProbe::upscalePlan(impl).mipBias);
    EXPECT_EQ(frame.viewport[2], 160.0f) << "the view at the render scale";

    // The world's picture step resolves it: DLSS's evaluation is reached and says why it
    // cannot run, and the plain filter carries the world into the picture.
    const float grey[4] = {0.25f, 0.5f, 0.75f, 1};
    clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::worldCarry(impl).colour, grey);
    AtmoConstants atmo;
    atmo.atmoGrade = {1, 1, 1, 1};
    std::memcpy(D3D12HubProbe::viewConstants(impl).data(), &atmo, sizeof atmo);
    D3D12HubProbe::frameDestination(impl) = destination;
    D3D12HubProbe::frameRadiance(impl) = true;
    impl.resolveCarriedWorld(destination);
    impl.finishWorldStep(true);
    EXPECT_EQ(D3D12HubProbe::upscalerEval(impl).fallbacks(), 1u);
    EXPECT_EQ(D3D12HubProbe::upscalerEval(impl).note(), "no depth plane or motion target");
    EXPECT_EQ(D3D12HubProbe::worldCarry(impl).carries, 1u);
    EXPECT_EQ(D3D12HubProbe::worldsPlaced(impl), 1u);
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl) + D3D12HubProbe::upscaleSet(impl).failedDraws, 0u)
        << D3D12HubProbe::drawState(impl).failure;
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::pictureTargets(impl).slots[0].colour, 200, 150, 1,
                                                       1, bytes, pitch));
    EXPECT_NE(bytes[0] | bytes[1] | bytes[2], 0) << "the carried world's light in the picture";
}

} // namespace
} // namespace qv::test
