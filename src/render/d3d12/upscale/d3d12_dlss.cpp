#include "render/d3d12/upscale/d3d12_dlss.h"

#include "base/ascii_case.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "render/d3d12/vendor_links/d3d12_vendor_links_door.h"

namespace qv {
namespace {

namespace sl = plat::sl;

sl::Matrix identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

float dot3(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The camera's view-to-world and world-to-view matrices in row-vector form, the
// translation in the fourth row; the view's up is the camera's negated.
void cameraMatrices(const DlssInputs& request, sl::Matrix& viewToWorld, sl::Matrix& worldToView)
{
    const std::array<float, 3> down = {-request.camera.up[0], -request.camera.up[1], -request.camera.up[2]};
    const std::array<const std::array<float, 3>*, 3> axes = {&request.camera.right, &down, &request.camera.forward};
    viewToWorld = {};
    worldToView = {};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            viewToWorld[row * 4 + column] = (*axes[row])[column];
            worldToView[column * 4 + row] = (*axes[row])[column];
        }
    for (int column = 0; column < 3; ++column) {
        viewToWorld[12 + column] = request.camera.position[column];
        worldToView[12 + column] = -dot3(request.camera.position, *axes[column]);
    }
    viewToWorld[15] = 1.0f;
    worldToView[15] = 1.0f;
}

sl::Resource resourceOf(const D3D12Texture* texture)
{
    return {texture ? static_cast<void*>(texture->resource.Get()) : nullptr, 0};
}

} // namespace

uint8_t dlssQualityOf(double renderScale)
{
    if (renderScale >= 0.83)
        return 0;
    if (renderScale >= 0.62)
        return 1;
    if (renderScale >= 0.54)
        return 2;
    if (renderScale >= 0.42)
        return 3;
    return 4;
}

char dlssPresetOf(const std::string& word, uint8_t quality, bool* known)
{
    const std::string lower = toLower(word);
    if (known)
        *known = true;
    if (lower == "recommended")
        return 0;
    if (lower == "dlss4")
        return 'K';
    if (lower.size() == 1 && lower[0] >= 'j' && lower[0] <= 'm')
        return char(lower[0] - 'a' + 'A');
    if (lower != "dlss4.5" && known)
        *known = false;
    return quality == 4 ? 'L' : 'M';
}

bool StreamlineLink::evaluateDlss(D3D12Gpu& gpu, const DlssInputs& request, bool skip, std::string& reason)
{
    if (!dlssReady_) {
        reason = "DLSS is not ready";
        return false;
    }
    sl::FrameToken* token = nullptr;
    const uint32_t index = request.frameIndex;
    if (const sl::Result result = module_.entry.getNewFrameToken(token, &index); result != 0 || !token) {
        reason = "slGetNewFrameToken: " + streamlineResultText(result);
        return false;
    }
    bool guides = true;
    for (const D3D12Texture* guide : request.guides)
        guides = guides && guide && guide->resource;
    const bool rr = request.rayReconstructionWanted && rrReady_ && request.hdrColour && guides;
    lastQuality_ = request.quality;
    lastPreset_ = request.preset;
    rrLast_ = rr;

    constexpr uint32_t viewport = 0;
    const sl::DlssMode mode = sl::DlssMode(request.quality < 5 ? request.quality : 0);
    if (rr) {
        sl::RayReconstructionOptions options;
        options.mode = mode;
        options.outputWidth = request.outputWidth;
        options.outputHeight = request.outputHeight;
        options.colourHdr = true;
        options.preExposure = request.preExposure > 0.0f ? request.preExposure : 1.0f;
        if (request.identityCamera) {
            options.worldToView = identity();
            options.viewToWorld = identity();
        } else {
            cameraMatrices(request, options.viewToWorld, options.worldToView);
        }
        if (const sl::Result result = rrSetOptions_(viewport, options); result != 0) {
            reason = "slDLSSDSetOptions: " + streamlineResultText(result);
            return false;
        }
    } else {
        sl::DlssOptions options;
        options.mode = mode;
        options.outputWidth = request.outputWidth;
        options.outputHeight = request.outputHeight;
        options.colourHdr = request.hdrColour;
        if (request.preset >= 'J' && request.preset <= 'M')
            options.presets[size_t(mode)] = request.preset;
        options.autoExposure = request.hdrColour && request.autoExposure;
        if (const sl::Result result = dlssSetOptions_(viewport, options); result != 0) {
            reason = "slDLSSSetOptions: " + streamlineResultText(result);
            return false;
        }
    }

    sl::Constants constants;
    constants.viewToClip = request.viewToClip;
    constants.clipToView = request.clipToView;
    constants.clipToLensClip = identity();
    constants.clipToPrevClip = request.clipToPrevClip;
    constants.prevClipToClip = request.prevClipToClip;
    constants.jitter = request.jitter;
    constants.motionScale = {request.renderWidth ? 1.0f / float(request.renderWidth) : 0.0f,
                             request.renderHeight ? 1.0f / float(request.renderHeight) : 0.0f};
    constants.camera = request.camera;
    constants.motionInvalidValue = 0.0f;
    constants.depthInverted = true;
    constants.cameraMotionIncluded = true;
    constants.reset = request.reset;
    if (const sl::Result result = module_.entry.setConstants(constants, *token, viewport); result != 0) {
        reason = "slSetConstants: " + streamlineResultText(result);
        return false;
    }

    const bool exposureTagged = request.hdrColour && !request.autoExposure && request.exposure && !rr;
    UpscalerTextures tagged;
    tagged.main = {request.colourIn, request.depth, request.motion, request.colourOut};
    tagged.exposure = request.exposure;
    tagged.usesExposure = exposureTagged;
    tagged.guides = request.guides;
    const auto toCommon = [&gpu](D3D12Texture* texture) {
        if (texture && texture->resource)
            gpu.transition(*texture, d3d12_state::common);
    };
    for (D3D12Texture* texture : tagged.main)
        toCommon(texture);
    if (exposureTagged)
        toCommon(request.exposure);
    if (rr)
        for (D3D12Texture* guide : request.guides)
            toCommon(guide);
    gpu.flushBarriers();
    void* list = gpu.list();

    const bool ok = [&] {
        const sl::Extent render{request.renderTop, request.renderLeft, request.renderWidth, request.renderHeight};
        const sl::Resource colourIn = resourceOf(request.colourIn), depth = resourceOf(request.depth),
                           motion = resourceOf(request.motion), colourOut = resourceOf(request.colourOut),
                           exposure = resourceOf(request.exposure);
        sl::ResourceTag tags[5] = {
            {&colourIn, sl::kTagColourIn, true, render},
            {&depth, sl::kTagDepth, true, render},
            {&motion, sl::kTagMotion, true, render},
            {&colourOut, sl::kTagColourOut, true, {0, 0, request.outputWidth, request.outputHeight}},
            {&exposure, sl::kTagExposure, true, {0, 0, 1, 1}},
        };
        if (const sl::Result result = module_.entry.setTagForFrame(*token, viewport, tags, exposureTagged ? 5u : 4u,
                                                                   list);
            result != 0) {
            reason = "slSetTagForFrame: " + streamlineResultText(result);
            return false;
        }
        if (rr) {
            sl::Resource guideResources[4];
            sl::ResourceTag guideTags[4];
            const uint32_t types[4] = {sl::kTagAlbedo, sl::kTagSpecularAlbedo, sl::kTagNormalRoughness,
                                       sl::kTagSpecularHitDistance};
            for (size_t i = 0; i < 4; ++i) {
                guideResources[i] = resourceOf(request.guides[i]);
                guideTags[i] = {&guideResources[i], types[i], true, render};
            }
            if (const sl::Result result = module_.entry.setTagForFrame(*token, viewport, guideTags, 4, list);
                result != 0) {
                reason = "slSetTagForFrame (the guides): " + streamlineResultText(result);
                return false;
            }
        }
        if (skip) {
            ++skipped_;
            return true;
        }
        const uint32_t feature = rr ? sl::kRayReconstruction : sl::kDlss;
        if (const sl::Result result = module_.entry.evaluateFeature(feature, *token, &viewport, 1, list); result != 0) {
            reason = (rr ? "slEvaluateFeature (DLSS-RR): " : "slEvaluateFeature: ") + streamlineResultText(result);
            return false;
        }
        ++evaluates_;
        if (rr)
            ++rrEvaluates_;
        if (exposureTagged)
            ++exposureHanded_;
        return true;
    }();
    // Streamline leaves what it was handed in the common layout.
    forgetUpscalerStates(tagged, rr);
    if (!ok)
        return false;
    sl::FeatureState state;
    if (rr && rrGetState_ && rrGetState_(viewport, state) == 0)
        rrMemory_ = state.estimatedVideoMemory;
    else if (!rr && dlssGetState_ && dlssGetState_(viewport, state) == 0)
        dlssMemory_ = state.estimatedVideoMemory;
    return true;
}

} // namespace qv
