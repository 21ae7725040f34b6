// The world's resolve handing the carried world to DLSS: the frame's own checks, then the
// Streamline link's reason while DLSS is not there (its loader finds nothing here), each
// kept as the evaluation's note.
#include "render/d3d12/d3d12_renderer_rig.h"

#include "render/d3d12/d3d12_hub_probe.h"
#include "render/d3d12/upscale/d3d12_upscaler_views.h"

namespace qv::test {
namespace {

class D3D12UpscalerStepTest : public D3D12RendererRig {};

D3D12Texture texture(D3D12Gpu& gpu, uint32_t width, uint32_t height, DXGI_FORMAT format)
{
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.shaderView = true;
    D3D12Texture out;
    std::string error;
    EXPECT_TRUE(gpu.createCommittedTexture(desc, out, &error)) << error;
    return out;
}

TEST_F(D3D12UpscalerStepTest, TheEvaluationSaysWhyTheFrameCannotBeUpscaledUpToTheAbsentLink)
{
    std::unique_ptr<D3D12Renderer> renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12Texture destination = texture(D3D12HubProbe::gpu(impl), 16, 16, DXGI_FORMAT_R8G8B8A8_UNORM);
    const D3D12_RECT whole{0, 0, 16, 16}, source{0, 0, 8, 8};

    D3D12HubProbe::framesBuilt(impl) = 5;
    EXPECT_FALSE(impl.evaluateUpscaler(destination, whole, source));
    EXPECT_EQ(D3D12HubProbe::upscalerEval(impl).note(), "the frame resolved no depth or drew no motion");

    // This frame's depth and motion, but nothing to read them from.
    D3D12Texture depth = texture(D3D12HubProbe::gpu(impl), 8, 8, DXGI_FORMAT_R32_FLOAT);
    D3D12HubProbe::sceneDepth(impl).resolvedSerial = 5;
    D3D12HubProbe::motion(impl).lastSerial = 5;
    EXPECT_FALSE(impl.evaluateUpscaler(destination, whole, source));
    EXPECT_EQ(D3D12HubProbe::upscalerEval(impl).note(), "the frame resolved no depth or drew no motion")
        << "no plane resolved";
    D3D12HubProbe::sceneDepth(impl).resolved = &depth;
    EXPECT_FALSE(impl.evaluateUpscaler(destination, whole, source));
    EXPECT_EQ(D3D12HubProbe::upscalerEval(impl).note(), "no depth plane or motion target");

    D3D12HubProbe::sceneDepth(impl).motionTarget = texture(D3D12HubProbe::gpu(impl), 8, 8, DXGI_FORMAT_R16G16_FLOAT);
    D3D12HubProbe::worldCarry(impl).colour = texture(D3D12HubProbe::gpu(impl), 8, 8, DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_FALSE(impl.evaluateUpscaler(destination, whole, D3D12_RECT{0, 0, 8, 0}));
    EXPECT_EQ(D3D12HubProbe::upscalerEval(impl).note(), "an empty rectangle");
    EXPECT_FALSE(impl.evaluateUpscaler(destination, whole, source));
    EXPECT_EQ(D3D12HubProbe::upscalerEval(impl).note(), "DLSS is not ready");
    EXPECT_EQ(D3D12HubProbe::upscalerEval(impl).output().width, 16u) << "the output is kept at the output's size";
    EXPECT_EQ(D3D12HubProbe::upscalerEval(impl).evaluations(), 0u);
    // Each evaluation that placed nothing left the world to the plain filter, and the last
    // one's reason is DLSS's state in the report.
    EXPECT_EQ(D3D12HubProbe::upscalerEval(impl).fallbacks(), 5u);
    RendererOptions options;
    options.upscaler = Upscaler::dlss;
    D3D12HubProbe::planes(impl).setOptions(options);
    EXPECT_NE(renderer->info("").find("    DLSS drew 0 frames, the plain filter 5 in its place; renderer.dlss_model "
                                      "dlss4.5; exposure DLSS's own; DLSS is not ready\n"),
              std::string::npos);
    D3D12HubProbe::sceneDepth(impl).resolved = nullptr;
}

// The frame hands the evaluation the views its motion was drawn from and the metered exposure.
TEST_F(D3D12UpscalerStepTest, TheFrameCarriesItsViewsAndExposure)
{
    std::unique_ptr<D3D12Renderer> renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    UpscalerFrame frame = impl.upscalerFrame();
    EXPECT_FALSE(frame.exposureInput) << "nothing metered yet";
    EXPECT_FALSE(frame.guides);

    MotionCamera camera;
    camera.position = {1, 2, 3};
    camera.focal = 200;
    camera.centre = {160, 120};
    camera.known = 1;
    camera.targetSize = {320, 240};
    MotionBlock block;
    D3D12HubProbe::motion(impl).history.update(block, camera);
    D3D12HubProbe::resolve(impl).atmosphere.metering.exposure = 0.5f;
    frame = impl.upscalerFrame();
    const UpscalerViews views = upscalerViews(D3D12HubProbe::motion(impl).history);
    EXPECT_EQ(frame.viewToClip, views.viewToClip);
    EXPECT_EQ(frame.clipToPrevClip, views.clipToPrevClip);
    EXPECT_EQ(frame.camera.position, camera.position);
    EXPECT_NE(frame.viewToClip[0], 1.0f) << "a lens of its own, not the identity";
    EXPECT_TRUE(frame.exposureInput);
    EXPECT_EQ(frame.exposure, 0.5f);
}

} // namespace
} // namespace qv::test
