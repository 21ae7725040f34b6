// The frame's carry: whether this frame's world is drawn at the render scale into the
// world's own set and carried into its picture through the upscaler, decided once a frame
// after the picture's plan; the set made (or kept) at the scaled size and cleared.
#include "render/d3d12/d3d12_impl.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

int32_t upscalerMode(Upscaler upscaler)
{
    return upscaler == Upscaler::none ? 0 : upscaler == Upscaler::dlss ? 2 : 1;
}

} // namespace

DisplayMap carriedMap(const DisplayMap& picture, uint32_t width, uint32_t height)
{
    DisplayMap out = picture;
    out.targetWidth = std::max(width, 1u);
    out.targetHeight = std::max(height, 1u);
    const float sx = float(out.targetWidth) / float(std::max(picture.targetWidth, 1u));
    const float sy = float(out.targetHeight) / float(std::max(picture.targetHeight, 1u));
    out.scaleX *= sx;
    out.scaleY *= sy;
    out.offsetX *= sx;
    out.offsetY *= sy;
    return out;
}

bool D3D12Renderer::Impl::planCarry(FrameDestination& destination, bool modernWorld, bool linearWorld)
{
    const RendererOptions& options = planes.options();
    const bool dlss = options.upscaler == Upscaler::dlss && streamline.dlssReady();
    UpscaleAsk ask;
    ask.mode = upscalerMode(options.upscaler);
    ask.renderScale = options.renderScale;
    ask.linearWorld = linearWorld;
    ask.modernWorld = modernWorld;
    ask.linearLightAsked = options.lightLinear;
    ask.probeReady = rounding.measured && rounding.found;
    ask.probeText = rounding.text;
    ask.pictureFlag = destination.ownPicture;
    // The carried world is resolved by the world's picture step, which runs for a picture
    // drawn in radiance.
    ask.ownPicture = destination.ownPicture && destination.linear;
    ask.msaa = std::max(options.msaa, 1u);
    ask.mipBias = std::clamp(options.upscalerMipBias, -4.0f, 4.0f);
    ask.evaluating = dlss && options.depth && options.dlssEvaluate;
    ask.jitter = options.jitter || (ask.evaluating && options.dlssJitterSign != 0);
    ask.minimumPhases = options.rayReconstruction && streamline.rayReconstructionReady()
                            ? uint32_t(std::max(options.rrJitterPhases, 0))
                            : 0u;
    // Neither an upscaler nor linear light asked: the world's set is let go.
    if (ask.mode == 0 && !options.lightLinear && worldCarry.colour.resource)
        worldCarry.releaseTargets();
    const bool probeCarry = options.lightLinear && linearWorld && !modernWorld && ask.probeReady;
    if ((ask.mode != 0 || probeCarry) && (modernWorld || linearWorld)) {
        const float scale = ask.mode == 0 ? 1.0f : std::clamp(options.renderScale, 1.0f / 3.0f, 1.0f);
        const DisplayMap& map = destination.pictureMap;
        const uint32_t width = std::max(1u, uint32_t(std::lround(float(map.targetWidth) * scale)));
        const uint32_t height = std::max(1u, uint32_t(std::lround(float(map.targetHeight) * scale)));
        std::string refusal;
        if (upscaleSet.make(programSet.setup(), programSet.dxil(), programs, programSet.programLog(), &refusal)) {
            const DXGI_FORMAT depthView = planes.depthViewFormat();
            const bool d24 = depthView == DXGI_FORMAT_D24_UNORM_S8_UINT;
            const DXGI_FORMAT colour = modernWorld || probeCarry ? DXGI_FORMAT_R16G16B16A16_FLOAT
                                                                 : DXGI_FORMAT_B8G8R8A8_UNORM;
            ask.worldSetMade = worldCarry.ensureTargets(
                gpu, width, height, ask.evaluating ? 1 : ask.msaa, colour,
                d24 ? DXGI_FORMAT_R24G8_TYPELESS : DXGI_FORMAT_R32G8X24_TYPELESS, depthView,
                d24 ? DXGI_FORMAT_R24_UNORM_X8_TYPELESS : DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, &refusal);
        }
        if (!ask.worldSetMade)
            ask.worldSetRefusal = refusal;
    }
    destination.worldCarried = upscalePlan.plan(ask);
    // Each carried frame starts from the set cleared: the colour and layer black, the depth far.
    if (destination.worldCarried)
        worldCarry.clearTargets(gpu, 0.0f, true, true);
    return destination.worldCarried;
}

} // namespace qv
