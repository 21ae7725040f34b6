#include "render/d3d12/vendor_links/d3d12_nrd_denoiser.h"

#include "base/format_text.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/vendor_links/d3d12_denoiser_messages.h"

#include <algorithm>
#include <atomic>

namespace qv {
namespace {

namespace nrd = plat::nrd;

// The integration layer's assertion handler has no user pointer: the device whose messages
// its failures carry is named here while a denoiser runs on it.
std::atomic<const D3D12Gpu*> gReportingGpu{nullptr};

constexpr size_t kMessagesCarried = 4;

void* nativeOf(const D3D12Texture* texture)
{
    return texture ? static_cast<void*>(texture->resource.Get()) : nullptr;
}

} // namespace

void raiseNrdFailure(const std::string& text)
{
    std::string full = text;
    if (const D3D12Gpu* gpu = gReportingGpu.load()) {
        const auto& recent = gpu->debugMessages().recent;
        const size_t from = recent.size() > kMessagesCarried ? recent.size() - kMessagesCarried : 0;
        for (size_t i = from; i < recent.size(); ++i)
            full += " | " + recent[i];
    }
    throw NrdFailure(full);
}

NrdDenoiser::NrdDenoiser(std::filesystem::path programFolder, nrd::IntegrationMaker maker)
    : folder_(std::move(programFolder)), maker_(maker)
{}

NrdDenoiser::~NrdDenoiser()
{
    destroy();
}

void NrdDenoiser::keepNriMessage(int type, const char* file, uint32_t line, const char* message, void* denoiser)
{
    if (denoiser)
        nrdMessage(type, file, line, message, &static_cast<NrdDenoiser*>(denoiser)->lastNriMessage_);
}

void NrdDenoiser::abortFromNri(void* denoiser)
{
    raiseNrdFailure("NRI: " + (denoiser ? static_cast<NrdDenoiser*>(denoiser)->lastNriMessage_ : std::string()));
}

void NrdDenoiser::destroy()
{
    if (integration_)
        integration_->destroy();
    integration_.reset();
    made_ = false;
}

bool NrdDenoiser::run(D3D12Gpu& gpu, const Inputs& request, std::string& reason)
{
    if (!request.viewDepth || !request.normalRoughness || !request.motion || !request.diffuseIn ||
        !request.diffuseOut || request.width == 0 || request.height == 0) {
        reason = "a texture is missing";
        return false;
    }
    if (!failure_.empty() && request.width == failedWidth_ && request.height == failedHeight_) {
        reason = failure_;
        return false;
    }
    gReportingGpu.store(&gpu);
    try {
        return denoise(gpu, request, reason);
    } catch (const NrdFailure& failure) {
        failure_ = std::string("NRD: ") + failure.what();
        failedWidth_ = request.width;
        failedHeight_ = request.height;
        destroy();
        reason = failure_;
        return false;
    }
}

bool NrdDenoiser::denoise(D3D12Gpu& gpu, const Inputs& request, std::string& reason)
{
    const bool specular = request.specularIn && request.specularOut;
    const bool relax = request.shadowIn && request.shadowOut && !specular;
    if (made_ &&
        (madeWidth_ != request.width || madeHeight_ != request.height || relaxOn_ != relax || specularOn_ != specular))
        destroy();
    if (!made_) {
        failure_.clear();
        std::string why;
        const nrd::Callbacks callbacks{&NrdDenoiser::keepNriMessage, &NrdDenoiser::abortFromNri, this};
        integration_ = maker_(folder_, gpu.device(), gpu.queue(), callbacks, why);
        int32_t code = integration_ ? 0 : 1;
        if (integration_) {
            uint32_t denoisers[2] = {specular ? nrd::kReblurDiffuseSpecular : nrd::kReblurDiffuse, nrd::kRelaxDiffuse};
            code = integration_->create("qv nrd", request.width, request.height, denoisers, relax ? 2u : 1u);
        }
        if (code != 0) {
            destroy();
            reason = "NRD would not be made (" + std::to_string(code) + ")";
            return false;
        }
        made_ = true;
        madeWidth_ = request.width;
        madeHeight_ = request.height;
        relaxOn_ = relax;
        specularOn_ = specular;
        frames_ = 0;
    }
    integration_->newFrame();

    nrd::CommonSettings common;
    common.viewToClip = request.matrices[0];
    common.viewToClipPrevious = request.matrices[1];
    common.worldToView = request.matrices[2];
    common.worldToViewPrevious = request.matrices[3];
    common.worldPreviousToWorld = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    common.jitter = request.jitter;
    common.jitterPrevious = request.previousJitter;
    common.resourceSize = common.resourceSizePrevious = common.rectSize = common.rectSizePrevious = {request.width,
                                                                                                     request.height};
    common.timeDeltaMs = request.timeStepMs;
    common.denoisingRange = request.denoisingRange;
    common.splitScreen = request.splitScreen;
    common.frameIndex = request.frameIndex;
    // The first frame after a make always starts the history afresh.
    common.restart = request.reset || frames_ == 0;
    common.validation = request.validation && request.validationOut;
    integration_->setCommonSettings(common);
    nrd::ReblurSettings reblur;
    reblur.hitDistance = request.hitDistance;
    reblur.maxAccumulatedFrames = std::min(request.historyLength, 63u);
    reblur.hitReconstruction3x3 = specular;
    const uint32_t reblurId = specular ? nrd::kReblurDiffuseSpecular : nrd::kReblurDiffuse;
    integration_->setReblurSettings(reblurId, reblur);
    if (relax)
        integration_->setRelaxSettings({request.historyLength});

    D3D12Texture* reads[] = {request.viewDepth, request.normalRoughness, request.motion,
                             request.diffuseIn, request.specularIn,      request.shadowIn};
    D3D12Texture* writes[] = {request.diffuseOut, request.specularOut, request.shadowOut,
                              common.validation ? request.validationOut : nullptr};
    for (D3D12Texture* texture : reads)
        if (texture && texture->resource)
            gpu.transition(*texture, d3d12_state::shaderRead);
    for (D3D12Texture* texture : writes)
        if (texture && texture->resource)
            gpu.transition(*texture, d3d12_state::unordered);
    gpu.flushBarriers();

    nrd::Textures textures = {
        {nrd::Slot::InViewZ, nativeOf(request.viewDepth)},
        {nrd::Slot::InNormalRoughness, nativeOf(request.normalRoughness)},
        {nrd::Slot::InMotion, nativeOf(request.motion)},
        {nrd::Slot::InDiffuseRadianceHitDistance, nativeOf(request.diffuseIn)},
        {nrd::Slot::OutDiffuseRadianceHitDistance, nativeOf(request.diffuseOut)},
    };
    if (specular) {
        textures[nrd::Slot::InSpecularRadianceHitDistance] = nativeOf(request.specularIn);
        textures[nrd::Slot::OutSpecularRadianceHitDistance] = nativeOf(request.specularOut);
    }
    if (common.validation)
        textures[nrd::Slot::OutValidation] = nativeOf(request.validationOut);
    integration_->denoise(reblurId, textures, gpu.list());
    if (relax) {
        const nrd::Textures shadow = {
            {nrd::Slot::InViewZ, nativeOf(request.viewDepth)},
            {nrd::Slot::InNormalRoughness, nativeOf(request.normalRoughness)},
            {nrd::Slot::InMotion, nativeOf(request.motion)},
            {nrd::Slot::InDiffuseRadianceHitDistance, nativeOf(request.shadowIn)},
            {nrd::Slot::OutDiffuseRadianceHitDistance, nativeOf(request.shadowOut)},
        };
        integration_->denoise(nrd::kRelaxDiffuse, shadow, gpu.list());
    }
    ++frames_;
    return true;
}

std::string NrdDenoiser::describe() const
{
    if (!failure_.empty())
        return strprintf("NRD (ReBLUR) failed at %ux%u: %s", failedWidth_, failedHeight_, failure_.c_str());
    if (!made_)
        return "NRD (ReBLUR) not made yet";
    return strprintf("NRD %u.%u.%u (ReBLUR %s%s) at %ux%u, %.0f MB, %llu frames", nrd::kVersion[0], nrd::kVersion[1],
                     nrd::kVersion[2], specularOn_ ? "diffuse and specular, the path's" : "diffuse",
                     relaxOn_ ? "; ReLAX diffuse, the lamps' shadow" : "", madeWidth_, madeHeight_,
                     double(integration_ ? integration_->poolBytes() : 0) / 1048576.0,
                     static_cast<unsigned long long>(frames_));
}

std::string describeNrd(const NrdDenoiser& denoiser, const std::string& lastRefusal)
{
    return denoiser.describe() + (lastRefusal.empty() ? std::string() : "; last refused: " + lastRefusal);
}

} // namespace qv
