// The light at each pixel, after the models' occlusion and before they are shaded: its
// guides (view depth, normal, motion and slot) written where the models lie in front of the
// world, the radiance cache and the lamps' shadows, the traced light with what the air sees,
// then the denoiser over the frame's request, whose frames in a row the busy query reads.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

namespace qv {
namespace {

constexpr float kNoGuideDepth[4] = {1.0e6f, 1.0e6f, 1.0e6f, 1.0e6f};
constexpr float kNoGuideSlot[4] = {0, 0, 0, 127};
constexpr size_t kLampReservoirSlot = 2;

} // namespace

ModelHistorySlot& D3D12ModelPass::historySlot()
{
    return pathTargets_.history[rays_.history.pingPong() & 1u];
}

ModelHistorySlot& D3D12ModelPass::keptHistorySlot()
{
    return pathTargets_.history[(rays_.history.pingPong() ^ 1u) & 1u];
}

void D3D12ModelPass::fillNrdTemplate()
{
    const DenoiserFrameRecord& r = rays_.history.denoiser();
    NrdDenoiser::Inputs t;
    t.width = r.width;
    t.height = r.height;
    t.matrices = {r.viewToClip, r.previousViewToClip, r.worldToView, r.previousWorldToView};
    t.jitter = r.jitter;
    t.previousJitter = r.previousJitter;
    t.hitDistance = {r.fixed[0], r.fixed[1], r.fixed[2]};
    t.denoisingRange = r.fixed[3];
    t.timeStepMs = rays_.history.smoothedSeconds() > 0 ? r.frameMs : 16.67f;
    t.historyLength = r.historyLength;
    t.frameIndex = r.frameCounter;
    t.reset = r.restart;
    nrdTemplate_ = t;
}

NrdDenoiser& D3D12ModelPass::denoiser()
{
    if (!denoiser_)
        denoiser_ = std::make_unique<NrdDenoiser>(std::filesystem::path());
    return *denoiser_;
}

void D3D12ModelPass::useDenoiser(std::filesystem::path programFolder, plat::nrd::IntegrationMaker maker)
{
    denoiser_ = std::make_unique<NrdDenoiser>(std::move(programFolder), maker);
}

NrdDenoiser::Inputs D3D12ModelPass::denoiserRequest(D3D12Texture& in, D3D12Texture& out)
{
    ModelHistorySlot& now = historySlot();
    NrdDenoiser::Inputs request = nrdTemplate_;
    request.viewDepth = &now.viewDepth.texture;
    request.normalRoughness = &now.normal.texture;
    request.motion = &now.motion.texture;
    request.diffuseIn = &in;
    request.diffuseOut = &out;
    return request;
}

bool D3D12ModelPass::runDenoiser(const NrdDenoiser::Inputs& request, std::string& reason)
{
    const bool denoised = denoiser().run(*gpu_, request, reason);
    // The denoiser recorded its own work on the command list.
    gpu_->rebindHeaps();
    if (denoised)
        nrdRanThisFrame_ = true;
    return denoised;
}

void D3D12ModelPass::drawLampShadows(const D3D12ModelFrame&, uint32_t width, uint32_t height)
{
    ModelLampShadows& lamps = occlusion_.lamps;
    const FrameLightRing& ring = lights_.ring;
    if (!ring.lightsStaged() || ring.inForce() != LampShadowMode::Rtxdi)
        return;
    if (!ensureTarget(*gpu_, width, height, DXGI_FORMAT_R16G16B16A16_FLOAT, lamps.noisy, false, nullptr) ||
        !ensureTarget(*gpu_, width, height, DXGI_FORMAT_R16G16B16A16_FLOAT, lamps.out, true, nullptr)) {
        lamps.refusal = "the device would not give it its targets";
        return;
    }
    beginScope("models lamps' shadows");
    ModelHistorySlot& now = historySlot();
    setTexture(62, &now.viewDepth.texture);
    setTexture(65, &now.motion.texture);
    setTexture(73, &now.normal.texture);
    setTexture(69, &lights_.keptRows);
    setTexture(70, &lights_.lampMap);
    setTexture(71, &lights_.offsets);
    const auto reservoirBarrier = [&] {
        if (lights_.reservoirs.resource) {
            gpu_->transition(lights_.reservoirs, d3d12_state::unordered);
            gpu_->flushBarriers();
        }
    };
    // Where the programs cannot reach the reservoirs through the heap they take them at u2.
    D3D12Texture*& reservoirSlot = drawState_->unordered[kLampReservoirSlot];
    reservoirSlot = &lights_.reservoirs;
    reservoirBarrier();
    const bool drawn = drawFullScreen(lamps.noisy.texture, 0, width, height, programs_.ray("psLampRt"), &screenScissor_,
                                      nullptr, nullptr);
    reservoirBarrier();
    reservoirSlot = nullptr;
    for (const size_t slot : {61, 62, 65, 68, 69, 70, 71, 73})
        setTexture(slot, nullptr);
    lamps.toggle ^= 1u;
    lamps.drawn = true;
    lamps.seen = true;
    // The output array holds this frame's reservoirs, for the next frame to take.
    if (drawn)
        lights_.ring.noteReservoirsWritten();
}

void D3D12ModelPass::drawLightEachPixel(const D3D12ModelFrame& frame, uint32_t width, uint32_t height)
{
    ModelLightEachPixel& light = occlusion_.light;
    for (const size_t slot : {54, 62, 65, 66})
        setTexture(slot, nullptr);
    D3D12Gpu& gpu = *gpu_;
    ModelHistorySlot& now = historySlot();
    const auto rgba16 = DXGI_FORMAT_R16G16B16A16_FLOAT;
    // A denoised light made anew at another size holds nothing the denoiser wrote.
    if (light.denoised.width != width || light.denoised.height != height)
        light.denoisedPresent = false;
    // The normal and the air are the path tracer's too, which writes them by unordered access.
    const bool made = ensureTarget(gpu, width, height, DXGI_FORMAT_R32_FLOAT, now.viewDepth, false, kNoGuideDepth) &&
                      ensureTarget(gpu, width, height, DXGI_FORMAT_R10G10B10A2_UNORM, now.normal, true, nullptr) &&
                      ensureTarget(gpu, width, height, rgba16, now.motion, true, kNoGuideSlot) &&
                      ensureTarget(gpu, width, height, rgba16, light.noisy, false, nullptr) &&
                      ensureTarget(gpu, width, height, rgba16, now.air, true, nullptr) &&
                      ensureTarget(gpu, width, height, rgba16, light.denoised, true, nullptr) &&
                      (!frame.nrdValidation ||
                       ensureTarget(gpu, width, height, DXGI_FORMAT_R8G8B8A8_UNORM, light.validation, true, nullptr));
    if (!made) {
        notes_.noteOnce("the device would not give the light at each pixel its targets");
        return;
    }

    beginScope("models light guides");
    clearTarget(now.viewDepth.texture, kNoGuideDepth, 0);
    clearTarget(now.motion.texture, kNoGuideSlot, 0);
    setTexture(63, state_.worldDepthBound ? &worldDepth_.texture : nullptr);
    const D3D12ModelHistory& history = rays_.history;
    setTexture(64, history.motionsReady() ? const_cast<D3D12Texture*>(&history.motionView()) : nullptr);
    drawFullScreen(now.viewDepth.texture, 0, width, height, programs_.ray("psGiGuides"), &screenScissor_,
                   &now.normal.texture, &now.motion.texture);
    setTexture(63, nullptr);
    const bool historyValid = rays_.history.valid();
    rays_.history.keepHistory(historyValid);

    drawLightCache(frame, width, height);
    drawLampShadows(frame, width, height);

    beginScope("models light at each pixel");
    setTexture(62, &now.viewDepth.texture);
    setTexture(65, &now.motion.texture);
    bindCacheViews(true);
    drawFullScreen(light.noisy.texture, 0, width, height, programs_.ray("psGiRt"), &screenScissor_, &now.air.texture,
                   nullptr);
    for (const size_t slot : {62, 64, 65})
        setTexture(slot, nullptr);
    bindCacheViews(false);
    light.drawn = true;

    beginScope("models light denoised");
    NrdDenoiser::Inputs request = denoiserRequest(light.noisy.texture, light.denoised.texture);
    request.validationOut = frame.nrdValidation ? &light.validation.texture : nullptr;
    request.validation = frame.nrdValidation;
    request.splitScreen = frame.nrdSplit;
    ModelLampShadows& lamps = occlusion_.lamps;
    if (lamps.drawn) {
        request.shadowIn = &lamps.noisy.texture;
        request.shadowOut = &lamps.out.texture;
    }
    std::string error;
    if (runDenoiser(request, error)) {
        occlusion_.denoisedThisFrame = true;
        light.denoisedPresent = true;
        occlusion_.denoisedInARow = historyValid ? occlusion_.denoisedInARow + 1 : 1;
        light.lastError.clear();
        if (lamps.drawn)
            ++light.lampsDenoised;
    } else {
        lamps.drawn = false;
        if (error != light.lastError) {
            notes_.noteOnce("the light at each pixel's denoiser: " + error);
            light.lastError = error;
        }
    }
}

} // namespace qv
