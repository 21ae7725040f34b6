// The frame's carry of its world: whether the world is drawn into a set of its own at the
// render scale and carried into the picture through the upscaler, the set made for it, its
// clear at the frame's start and its resolve into the picture once the world is drawn.
#include "render/d3d12/d3d12_impl.h"

#include <algorithm>

namespace qv {

namespace {

int32_t upscalerMode(Upscaler upscaler)
{
    return upscaler == Upscaler::dlss ? 2 : upscaler == Upscaler::plain ? 1 : 0;
}

} // namespace

bool D3D12Renderer::Impl::makeUpscalePrograms(std::string* reason)
{
    return upscaleSet.makePrograms(programSet.setup(), programSet.dxil(), programs, programSet.programLog(), reason);
}

bool D3D12Renderer::Impl::makeWorldSet(uint32_t width, uint32_t height, uint32_t samples, DXGI_FORMAT colour,
                                       std::string* error)
{
    const DXGI_FORMAT depthView = planes.depthViewFormat();
    const DXGI_FORMAT typeless = depthView == DXGI_FORMAT_D24_UNORM_S8_UINT ? DXGI_FORMAT_R24G8_TYPELESS
                                                                            : DXGI_FORMAT_R32G8X24_TYPELESS;
    return worldCarry.ensureTargets(gpu, width, height, samples, colour, typeless, depthView,
                                    planes.depthShaderFormat(), error);
}

void D3D12Renderer::Impl::releaseCarry()
{
    worldCarry.releaseTargets();
}

void D3D12Renderer::Impl::startCarry()
{
    if (worldCarry.colour.resource)
        worldCarry.clearTargets(gpu, 0.0f, true, true);
}

bool D3D12Renderer::Impl::decideCarry(const PictureResult& picture, FrameDestination& destination)
{
    const RendererOptions& o = planes.options();
    const int32_t mode = upscalerMode(o.upscaler);
    const bool evaluating = mode == 2 && streamline.dlssReady() && o.depth && o.dlssEvaluate;
    UpscaleAsk ask;
    ask.mode = mode;
    ask.renderScale = o.renderScale;
    ask.linearWorld = picture.advancedLinear;
    ask.modernWorld = picture.modern;
    ask.linearLightAsked = o.lightLinear;
    ask.probeReady = rounding.measured && rounding.found;
    ask.probeText = rounding.text;
    ask.pictureFlag = destination.linear;
    ask.ownPicture = destination.ownPicture;
    ask.msaa = std::max(o.msaa, 1u);
    ask.mipBias = std::clamp(o.upscalerMipBias, -4.0f, 4.0f);
    ask.jitter = o.jitter || (evaluating && o.dlssJitterSign != 0);
    ask.evaluating = evaluating;
    ask.minimumPhases = o.rayReconstruction && streamline.rayReconstructionReady()
                            ? uint32_t(std::max(o.rrJitterPhases, 0))
                            : 0u;

    // Linear light carries the world without an upscaler once the device's eight-bit
    // rounding is known: the linear world drawn alone, or the modern world in light.
    const bool probeCarry = o.lightLinear && ask.probeReady &&
                            ((picture.advancedLinear && !picture.modern) ||
                             (picture.modern && !picture.advancedLinear));
    destination.worldMap = destination.pictureMap;
    if ((mode != 0 || probeCarry) && (picture.modern || picture.advancedLinear) && destination.ownPicture) {
        const float scale = mode != 0 ? std::clamp(o.renderScale, 1.0f / 3.0f, 1.0f) : 1.0f;
        const DisplayMap world = destination.pictureMap.scaled(scale);
        std::string reason;
        if (!makeUpscalePrograms(&reason)) {
            ask.worldSetRefusal = "the carry's programs: " + reason;
        } else {
            const DXGI_FORMAT colour = picture.modern || probeCarry ? DXGI_FORMAT_R16G16B16A16_FLOAT
                                                                    : DXGI_FORMAT_B8G8R8A8_UNORM;
            ask.worldSetMade = makeWorldSet(world.targetWidth, world.targetHeight, evaluating ? 1u : ask.msaa, colour,
                                            &reason);
            if (!ask.worldSetMade)
                ask.worldSetRefusal = reason;
        }
        destination.worldMap = world;
    }
    const bool carried = upscalePlan.plan(ask);
    destination.worldCarried = carried;
    destination.layerOutput = carried;
    if (!carried)
        destination.worldMap = destination.pictureMap;
    return carried;
}

void D3D12Renderer::Impl::resolveCarry(D3D12Texture& colour, D3D12Texture* mask)
{
    const auto resolveInto = [&](D3D12Texture& into, D3D12Texture& from) {
        if (!into.resource || !from.resource || from.samples <= 1)
            return;
        if (into.samples != 1 || into.format != from.format || into.width != from.width || into.height != from.height) {
            ++carryResolvesRefused;
            return;
        }
        gpu.openCommandList();
        gpu.resolveTexture(into, from, from.format, 0);
    };
    resolveInto(colour, worldCarry.msaaColour);
    if (mask)
        resolveInto(*mask, worldCarry.layer);
}

void D3D12Renderer::Impl::resolveCarriedWorld(FrameDestination& destination)
{
    if (!destination.worldCarried)
        return;
    WorldResolveAsk ask;
    ask.ownPicture = destination.ownPicture;
    // A picture drawn in radiance takes the world in its linear colour.
    ask.slotHeld = !destination.linear;
    ask.slot = int32_t(destination.slot);
    ask.worldMap = destination.worldMap;
    ask.pictureMap = destination.pictureMap;
    resolveWorld(ask);
    destination.worldCarried = false;
    destination.layerOutput = false;
    frameDestination.worldCarried = false;
    bindFrameConstants(destination);
}

} // namespace qv
