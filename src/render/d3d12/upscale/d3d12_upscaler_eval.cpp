#include "render/d3d12/upscale/d3d12_upscaler_eval.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/upscale/d3d12_dlss.h"
#include "render/d3d12/vendor_links/d3d12_vendor_links_door.h"

#include <algorithm>
#include <cmath>

namespace qv {

bool D3D12UpscalerEval::fail(std::string note)
{
    note_ = std::move(note);
    ++fallbacks_;
    return false;
}

bool D3D12UpscalerEval::evaluateUpscaler(D3D12Gpu& gpu, StreamlineLink& link, UpscalerPasses& passes,
                                         const UpscalerSettings& settings, const UpscalerFrame& frame,
                                         D3D12Texture& destination, const D3D12_RECT& destinationRect,
                                         const D3D12_RECT& sourceRect)
{
    if (frame.serial != frame.depthSerial || frame.serial != frame.motionSerial)
        return fail("the frame resolved no depth or drew no motion");
    if (frame.depthKind < 0 || frame.depthKind > 2 || !frame.depth || !frame.motion || !frame.colour)
        return fail("no depth plane or motion target");
    const int64_t outputWidth = int64_t(destinationRect.right) - destinationRect.left;
    const int64_t outputHeight = int64_t(destinationRect.bottom) - destinationRect.top;
    if (outputWidth <= 0 || outputHeight <= 0 || sourceRect.right <= sourceRect.left ||
        sourceRect.bottom <= sourceRect.top)
        return fail("an empty rectangle");

    if (!output_.resource || output_.width != uint32_t(outputWidth) || output_.height != uint32_t(outputHeight)) {
        output_.reset();
        D3D12TextureDesc desc;
        desc.width = uint32_t(outputWidth);
        desc.height = uint32_t(outputHeight);
        desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
        desc.shaderView = true;
        desc.unordered = true;
        std::string error;
        if (!gpu.createCommittedTexture(desc, output_, &error)) {
            output_.reset();
            return fail("DLSS's output was refused: " + error);
        }
    }

    DlssInputs request;
    request.colourIn = frame.colour;
    request.depth = frame.depth;
    request.motion = frame.motion;
    request.colourOut = &output_;
    request.renderLeft = uint32_t(sourceRect.left);
    request.renderTop = uint32_t(sourceRect.top);
    request.renderWidth = uint32_t(sourceRect.right - sourceRect.left);
    request.renderHeight = uint32_t(sourceRect.bottom - sourceRect.top);
    request.outputWidth = uint32_t(outputWidth);
    request.outputHeight = uint32_t(outputHeight);
    const float sign = settings.jitterSign < 0 ? -1.0f : 1.0f;
    request.jitter = {frame.jitter[0] * sign, frame.jitter[1] * sign};
    request.reset = !frame.historyValid;
    request.hdrColour = frame.hdr;
    request.autoExposure = true;

    if (settings.exposureMeter && frame.exposureInput && !(frame.upscaling && frame.rayReconstruction)) {
        bool ready = exposure_.resource != nullptr;
        if (!ready) {
            D3D12TextureDesc desc;
            desc.width = desc.height = 1;
            desc.format = DXGI_FORMAT_R32_FLOAT;
            desc.shaderView = true;
            std::string error;
            ready = gpu.createCommittedTexture(desc, exposure_, &error);
            if (!ready)
                exposure_.reset(); // not an error: DLSS finds the exposure itself
        }
        if (ready) {
            const float value = std::min(settings.exposureScale, 1024.0f) * frame.exposure;
            gpu.uploadTexels(exposure_, &value, 4, 0, 0, 1, 1, 4, 0);
            request.exposure = &exposure_;
            request.autoExposure = false;
        }
    }

    const double scale = std::min(double(request.renderWidth) / double(outputWidth),
                                  double(request.renderHeight) / double(outputHeight));
    request.quality = dlssQualityOf(scale);
    request.preset = dlssPresetOf(settings.model, request.quality);
    request.viewToClip = frame.viewToClip;
    request.clipToView = frame.clipToView;
    request.clipToPrevClip = frame.clipToPrevClip;
    request.prevClipToClip = frame.prevClipToClip;
    request.camera = frame.camera;
    request.frameIndex = frame.frameIndex;
    const bool guides = frame.guides && frame.rayReconstruction;
    if (guides) {
        request.rayReconstructionWanted = true;
        request.guides = frame.guideTextures;
        request.identityCamera = frame.identityCamera;
    }

    if (settings.rrNoise > 0.0f)
        passes.noise(*frame.colour, sourceRect, settings.rrNoise);
    float ceiling = 0.0f;
    if (guides && destination.samples == 1 && output_.width == destination.width &&
        output_.height == destination.height && frame.exposure > 0.0f && std::isfinite(frame.exposure) &&
        settings.rrCeiling > 0.0f)
        ceiling = settings.rrCeiling / frame.exposure;
    if (ceiling > 0.0f) {
        if (D3D12Texture* capped = passes.cap(*frame.colour, sourceRect, ceiling))
            request.colourIn = capped;
        if (settings.rrPreExposure)
            request.preExposure = ceiling;
    } else {
        passes.clearCap();
    }

    std::string reason;
    const bool evaluated = link.evaluateDlss(gpu, request, !settings.evaluate, reason);
    passes.rebindHeaps();
    if (!evaluated)
        return fail(reason);
    if (!settings.evaluate)
        return fail("debug.dlss_evaluate is off");

    if (ceiling > 0.0f || frame.keptOverPart) {
        passes.give(destination, destinationRect, sourceRect, output_, ceiling);
    } else if (output_.width == destination.width && output_.height == destination.height && destination.samples == 1) {
        const D3D12_BOX box{0, 0, 0, output_.width, output_.height, 1};
        gpu.copyTexture(destination, uint32_t(destinationRect.left), uint32_t(destinationRect.top), output_, &box);
    } else {
        passes.place(destination, destinationRect, output_, frame.upscaling && frame.rayReconstruction);
    }
    ++evaluations_;
    note_.clear();
    return true;
}

} // namespace qv
