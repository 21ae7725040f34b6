// The world's resolve hands the carried world to DLSS: the frame's depth and motion, its
// jitter and history, its views, exposure and Ray Reconstruction's guides, the settings,
// and the renderer's own passes around the evaluation (Ray Reconstruction's noise, cap and
// give, and the carry set's placing pass).
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/upscale/d3d12_upscale_door.h"

#include <iterator>

namespace qv {
namespace {

constexpr uint8_t kUpscaleGroup = 11;

// renderer.dlss_model's words, in the order of the model's values.
const char* dlssModelWord(DlssModel model)
{
    static constexpr const char* kWords[] = {"recommended", "dlss4", "dlss4.5", "j", "k", "l", "m"};
    const size_t i = size_t(model);
    return i < std::size(kWords) ? kWords[i] : "dlss4.5";
}

UpscalerSettings upscalerSettings(const RendererOptions& options)
{
    UpscalerSettings s;
    s.evaluate = options.dlssEvaluate;
    s.jitterSign = options.dlssJitterSign;
    s.exposureMeter = options.dlssExposureMeter;
    s.exposureScale = options.dlssExposureScale;
    s.model = dlssModelWord(options.dlssModel);
    s.rrNoise = options.rrNoise;
    s.rrCeiling = options.rrCeiling;
    s.rrPreExposure = options.rrPreExposure;
    return s;
}

} // namespace

// The renderer's passes around DLSS.
class D3D12Renderer::Impl::UpscalerSteps final : public UpscalerPasses {
public:
    explicit UpscalerSteps(D3D12Renderer::Impl& impl) : impl_(impl), fixed_(copyFixedState(impl.fixedStates))
    {
        const D3D12ProgramSet& set = impl.programSet;
        programs_.vsUpscale = set.program(kUpscaleGroup, "vsUpscale");
        programs_.psRrNoise = set.program(kUpscaleGroup, "psRrNoise");
        programs_.psRrCap = set.program(kUpscaleGroup, "psRrCap");
        programs_.psRrGive = set.program(kUpscaleGroup, "psRrGive");
    }
    void noise(D3D12Texture& colour, const D3D12_RECT& rect, float amount) override
    {
        impl_.rrPasses.drawRrNoise(impl_.gpu, impl_.drawState, fixed_, programs_, colour, rect, amount,
                                   impl_.noiseSeed++);
    }
    D3D12Texture* cap(D3D12Texture& colour, const D3D12_RECT& rect, float ceiling) override
    {
        const int32_t area[4] = {int32_t(rect.left), int32_t(rect.top), int32_t(rect.right), int32_t(rect.bottom)};
        const RendererOptions& options = impl_.planes.options();
        RrScaleSetting scale;
        scale.mode = !options.rrScaleOn    ? RrScaleSetting::off
                     : options.rrScale > 0 ? RrScaleSetting::fixed
                                           : RrScaleSetting::follow;
        scale.value = options.rrScale;
        D3D12Texture* motion = impl_.sceneDepth.motionTarget.resource ? &impl_.sceneDepth.motionTarget : nullptr;
        const bool capped = impl_.rrPasses.capColourForRr(impl_.gpu, impl_.drawState, fixed_, programs_, colour, area,
                                                          ceiling, options.rrBounceHeld, motion, scale, 1.0f);
        return capped ? &impl_.rrPasses.capped : nullptr;
    }
    void clearCap() override { impl_.rrPasses.overValid = false; }
    void give(D3D12Texture& destination, const D3D12_RECT& destinationRect, const D3D12_RECT& sourceRect,
              D3D12Texture& output, float ceiling) override
    {
        impl_.rrPasses.drawRrGive(impl_.gpu, impl_.drawState, fixed_, programs_, destination, destinationRect,
                                  sourceRect, output, ceiling, nullptr);
    }
    void place(D3D12Texture& destination, const D3D12_RECT& destinationRect, D3D12Texture& output, bool) override
    {
        const int32_t whole[4] = {0, 0, int32_t(output.width), int32_t(output.height)};
        impl_.upscaleSet.upscale(impl_.gpu, impl_.drawState, fixed_, output, destination, destinationRect, whole, 0.0f);
    }
    void rebindHeaps() override { impl_.gpu.rebindHeaps(); }

private:
    D3D12Renderer::Impl& impl_;
    FixedState fixed_;
    RrPrograms programs_;
};

UpscalerFrame D3D12Renderer::Impl::upscalerFrame()
{
    const RendererOptions& options = planes.options();
    UpscalerFrame frame;
    frame.serial = frameFlow.built();
    frame.depthSerial = sceneDepth.resolved ? sceneDepth.resolvedSerial : 0;
    frame.motionSerial = motion.lastSerial;
    frame.depthKind = 0;
    frame.colour = worldCarry.colour.resource ? &worldCarry.colour : nullptr;
    frame.depth = sceneDepth.resolved;
    frame.motion = sceneDepth.motionTarget.resource ? &sceneDepth.motionTarget : nullptr;
    frame.jitter = {upscalePlan.jitterX, upscalePlan.jitterY};
    frame.historyValid = motion.history.block[3][3] > 0.5f;
    frame.upscaling = true;
    frame.rayReconstruction = options.rayReconstruction;
    frame.hdr = worldCarry.colour.format == DXGI_FORMAT_R16G16B16A16_FLOAT;
    // The exposure the stage's meter settled on; none (not above 0) before its first reading.
    frame.exposure = resolve.atmosphere.metering.exposure;
    frame.exposureInput = frame.exposure > 0.0f;
    // The views are those the frame's motion was drawn from.
    const UpscalerViews views = upscalerViews(motion.history);
    frame.viewToClip = views.viewToClip;
    frame.clipToView = views.clipToView;
    frame.clipToPrevClip = views.clipToPrevClip;
    frame.prevClipToClip = views.prevClipToClip;
    frame.camera = views.camera;
    frame.guides = rrGuides.made();
    if (frame.guides)
        for (size_t i = 0; i < 4; ++i)
            frame.guideTextures[i] = &rrGuides.targets()[i];
    frame.identityCamera = options.rrPoseIdentity;
    frame.frameIndex = uint32_t(upscalePlan.frameCounter);
    return frame;
}

bool D3D12Renderer::Impl::evaluateUpscaler(D3D12Texture& destination, const D3D12_RECT& destinationRect,
                                           const D3D12_RECT& sourceRect)
{
    UpscalerSteps passes(*this);
    return upscalerEval.evaluateUpscaler(gpu, streamline, passes, upscalerSettings(planes.options()), upscalerFrame(),
                                         destination, destinationRect, sourceRect);
}

} // namespace qv
