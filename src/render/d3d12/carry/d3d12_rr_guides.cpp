#include "render/d3d12/carry/d3d12_rr_guides.h"

#include "base/format_text.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {
namespace {

struct GuideKind {
    DXGI_FORMAT format;
    float clear[4];
};

constexpr GuideKind kGuides[4] = {
    {DXGI_FORMAT_R8G8B8A8_UNORM, {0.5f, 0.5f, 0.5f, 1.0f}},
    {DXGI_FORMAT_R8G8B8A8_UNORM, {0.0f, 0.0f, 0.0f, 1.0f}},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, {0.0f, 0.0f, 0.0f, 0.0f}},
    {DXGI_FORMAT_R16_FLOAT, {65504.0f, 0.0f, 0.0f, 0.0f}}, // the largest half float
};

} // namespace

void D3D12RrGuides::release()
{
    for (D3D12Texture& target : targets_)
        target.reset();
}

bool D3D12RrGuides::makeGuideTargets(D3D12Gpu& gpu, uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return false;
    if (!targets_[0].resource || targets_[0].width != width || targets_[0].height != height) {
        release();
        for (size_t i = 0; i < 4; ++i) {
            D3D12TextureDesc desc;
            desc.width = width;
            desc.height = height;
            desc.format = kGuides[i].format;
            desc.renderTarget = true;
            desc.shaderView = true;
            desc.clearColour = kGuides[i].clear;
            std::string error;
            if (!gpu.createCommittedTexture(desc, targets_[i], &error)) {
                release();
                upscalerText_ = "Ray Reconstruction's guides were refused: " + error;
                return false;
            }
        }
    }
    upscalerText_.clear();
    // Each frame that wants guides starts from the sky's constant values.
    for (size_t i = 0; i < 4; ++i)
        clearColourTarget(gpu, targets_[i], kGuides[i].clear);
    return true;
}

void D3D12RrGuides::prepare(D3D12Gpu& gpu, const RrGuideAsk& ask)
{
    made_ = false;
    own_ = false;
    const bool wanted = ask.rayReconstruction && ask.rrReady && ask.upscalerDlss && ask.dlssReady && ask.modernWorld &&
                        !ask.linearHdrWorld && ask.evaluate;
    const bool ownWanted = !ask.constantGuides;
    const bool glossyWanted = ownWanted && ask.rtReflections && ask.glossy;
    rtReflections_ = ask.rtReflections;
    glossyLimit_ = std::clamp(ask.glossyRoughness, 0.0f, 1.0f);
    const uint32_t rays = ask.rtShadows ? ask.shadowRays : 0;
    if (wanted && makeGuideTargets(gpu, ask.width, ask.height)) {
        made_ = true;
        own_ = ownWanted && ask.guidePrograms;
    }
    glossyByRay_ = own_ && glossyWanted;
    shadowRays_ = own_ ? std::min(rays, 64u) : 0;
    // Guides made without the passes' own say why they hold the sky's values.
    constantReason = !made_ || own_ || !ownWanted ? std::string() : "the model passes have no guide-writing programs";
}

void D3D12RrGuides::bind(D3D12DrawState& state, D3D12Texture* picture)
{
    state.ownSet = {};
    state.variantTarget = nullptr;
    if (made_) {
        for (size_t i = 0; i < 4; ++i)
            state.ownSet[i] = &targets_[i];
        state.variantTarget = own_ ? picture : nullptr;
    }
    state.targetsChanged = true;
    commitsAtBind_ = state.ownSetCommits;
}

std::string D3D12RrGuides::describe(uint64_t drawsGuided) const
{
    if (!made_)
        return {};
    if (!own_)
        return "    Ray Reconstruction's guides: the sky's everywhere (" +
               (constantReason.empty() ? std::string("debug.rr_guides = constant") : constantReason) + ")\n";
    const size_t count = size_t(std::count(twinned.begin(), twinned.end(), true));
    return strprintf(
        "    Ray Reconstruction's guides: the passes' own, %llu draws guided in the last frame; %zu of %zu "
        "programs twinned%s%s; the glossy reflections by ray %s; %u jitter phases\n",
        static_cast<unsigned long long>(drawsGuided), count, twinned.size(),
        modelsPlain.empty() ? "" : "; the models plain: ", modelsPlain.c_str(),
        glossyByRay_     ? "on"
        : rtReflections_ ? "off (debug.rr_glossy)"
                         : "off (renderer.rt_reflections)",
        jitterPhases);
}

} // namespace qv
