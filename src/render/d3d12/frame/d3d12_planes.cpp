#include "render/d3d12/frame/d3d12_planes.h"

#include "platform/log.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "world/render_settings/backend_settings.h"
#include "world/render_settings/renderer_host.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint64_t kConsoleTexels = 1024 * 512;
constexpr uint64_t kTwoGiB = uint64_t(2) << 30;

struct DepthFormats {
    DXGI_FORMAT resource;
    DXGI_FORMAT depthView;
    DXGI_FORMAT shaderView;
};
// Tried in this order, each first with a shader view and then without one.
constexpr DepthFormats kDepthFormats[] = {
    {DXGI_FORMAT_R32G8X24_TYPELESS, DXGI_FORMAT_D32_FLOAT_S8X24_UINT, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS},
    {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24_UNORM_X8_TYPELESS},
};

} // namespace

uint64_t D3D12Planes::estimateBytes(uint32_t scale, uint32_t msaa)
{
    const uint64_t perTexel = 4 + 8 * uint64_t(msaa) + (msaa >= 2 ? 4 * uint64_t(msaa) : 0);
    return perTexel * kConsoleTexels * scale * scale;
}

uint32_t D3D12Planes::largestMsaa()
{
    if (largestMsaa_ != 0)
        return largestMsaa_;
    const auto levels = [this](DXGI_FORMAT format, uint32_t count) {
        D3D12_FEATURE_DATA_MULTISAMPLE_QUALITY_LEVELS data{format, count, D3D12_MULTISAMPLE_QUALITY_LEVELS_FLAG_NONE,
                                                           0};
        return SUCCEEDED(
                   gpu_.device()->CheckFeatureSupport(D3D12_FEATURE_MULTISAMPLE_QUALITY_LEVELS, &data, sizeof data)) &&
               data.NumQualityLevels > 0;
    };
    largestMsaa_ = 1;
    for (const uint32_t count : {8u, 4u, 2u})
        if (levels(DXGI_FORMAT_B8G8R8A8_UNORM, count) &&
            (levels(DXGI_FORMAT_D32_FLOAT_S8X24_UINT, count) || levels(DXGI_FORMAT_D24_UNORM_S8_UINT, count))) {
            largestMsaa_ = count;
            break;
        }
    return largestMsaa_;
}

void D3D12Planes::updatePlanes(const RendererHost& source, const BackendSettings* settings,
                               const D3D12PlaneTarget& target, uint64_t adapterMemoryMb, bool cpuDevice)
{
    // The host interface's size, when the picture shows inside it or it fits the chain.
    const bool reference = target.referenceWidth != 0 && target.referenceHeight != 0 &&
                           (target.showsInside || (target.referenceWidth <= target.chainWidth &&
                                                   target.referenceHeight <= target.chainHeight));
    const uint32_t width = reference ? target.referenceWidth : target.chainWidth;
    const uint32_t height = reference ? target.referenceHeight : target.chainHeight;
    // The tallest 4:3 picture inside the target.
    const uint32_t pictureHeight = std::min(3 * std::max(width, 1u) / 4, std::max(height, 1u));

    TargetAsk ask;
    ask.fitHeight = pictureHeight;
    ask.consoleHeight = target.consoleHeight;
    ask.deviceMaxMsaa = largestMsaa();
    ask.budgetBytes = adapterMemoryMb <= 4096 ? kTwoGiB : (adapterMemoryMb << 20) / 2;
    ask.outputWidth = target.fitsOutput ? width : 0;
    ask.outputHeight = target.fitsOutput ? height : 0;
    std::string message;
    RendererOptions next = source.readOptions(ask, &message);
    next.internalScale = scaleFit.scaleFor(next.internalScale, next.internalScaleAuto);
    if (const std::string note = scaleFit.takeNote(); !note.empty())
        logStatus("d3d12", "%s", note.c_str());
    softwareDefaults.apply(next, cpuDevice);
    if (const std::string note = softwareDefaults.takeNote(); !note.empty())
        logStatus("d3d12", "%s", note.c_str());

    filterWarning_.check(next.textureFilterKnown, settings, "d3d12");

    if (vramMirror.resource && next.internalScale == options_.internalScale && next.msaa == options_.msaa) {
        options_ = next;
        return;
    }
    const RendererOptions old = options_;
    options_ = next;
    std::string error;
    if (!createPlanes(&error)) {
        options_ = old;
        if (!createPlanes(nullptr))
            logStatus("d3d12", "cannot make the planes again at %ux", old.internalScale);
        message = "cannot build it that large (" + error + "), staying at " + std::to_string(old.internalScale) + "x";
    }
    message_ = message;
    logStatus("d3d12", "internal scale %ux (%ux%u), MSAA %ux, %.0f MB%s%s", options_.internalScale,
              1024 * options_.internalScale, 512 * options_.internalScale, options_.msaa,
              double(estimate_) / double(1 << 20), message_.empty() ? "" : " - ", message_.c_str());
}

void D3D12Planes::clearColour(D3D12Texture& target)
{
    gpu_.transition(target, d3d12_state::renderTarget);
    gpu_.flushBarriers();
    gpu_.openCommandList();
    const float zero[4] = {0, 0, 0, 0};
    gpu_.list()->ClearRenderTargetView(gpu_.targetHandle(target.targetViewSlot), zero, 0, nullptr);
}

bool D3D12Planes::createPlanes(std::string* error)
{
    const auto fail = [error](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    if (gpu_.listOpen())
        gpu_.submit(true);
    gpu_.waitForFence(gpu_.lastSignaled());

    vramMirror.reset();
    msaaMirror.reset();
    depthPlane.reset();
    if (releaseSized)
        releaseSized();

    const uint32_t scale = options_.internalScale;
    const uint32_t samples = options_.msaa;
    D3D12TextureDesc colour;
    colour.width = 1024 * scale;
    colour.height = 512 * scale;
    colour.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    colour.renderTarget = true;
    colour.shaderView = true;
    std::string reason;
    if (!gpu_.createCommittedTexture(colour, vramMirror, &reason))
        return fail("cannot create the VRAM mirror: " + reason);
    clearColour(vramMirror);
    if (samples > 1) {
        colour.samples = samples;
        if (!gpu_.createCommittedTexture(colour, msaaMirror, &reason))
            return fail("cannot create the multi-sampled mirror: " + reason);
        clearColour(msaaMirror);
    }

    D3D12TextureDesc depth;
    depth.width = colour.width;
    depth.height = colour.height;
    depth.samples = samples;
    depth.depth = true;
    bool made = false;
    for (const DepthFormats& formats : kDepthFormats)
        for (const bool shaderView : {true, false}) {
            if (made)
                break;
            depth.format = formats.resource;
            depth.depthViewFormat = formats.depthView;
            depth.shaderView = shaderView;
            depth.shaderViewFormat = shaderView ? formats.shaderView : DXGI_FORMAT_UNKNOWN;
            made = gpu_.createCommittedTexture(depth, depthPlane, nullptr);
            if (made) {
                depthViewFormat_ = formats.depthView;
                depthShaderFormat_ = depth.shaderViewFormat;
            }
        }
    if (!made)
        return fail("cannot create the depth and mask plane");
    gpu_.transition(depthPlane, d3d12_state::depthWrite);
    gpu_.flushBarriers();
    gpu_.openCommandList();
    gpu_.list()->ClearDepthStencilView(gpu_.depthHandle(depthPlane.depthViewSlot),
                                       D3D12_CLEAR_FLAG_DEPTH | D3D12_CLEAR_FLAG_STENCIL, 0.0f, 0, 0, nullptr);

    estimate_ = estimateBytes(scale, samples);
    rebuilt = true;
    return true;
}

} // namespace qv
