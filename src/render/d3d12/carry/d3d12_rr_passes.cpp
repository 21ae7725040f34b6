// Ray Reconstruction's side passes: each one full-screen triangle through the draw state
// with the Upscale block at b1.
#include "render/d3d12/carry/d3d12_rr_passes.h"

#include "render/d3d12/carry/d3d12_upscale_set.h"
#include "render/d3d12/carry/d3d12_world_carry.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint32_t kOverSlot = 91;
constexpr uint32_t kMotionSlot = 92;
constexpr uint32_t kShadeSlot = 93;
constexpr float kHistoryWeight = 0.85f;
constexpr float kScaleStep = 1.02f;
constexpr float kBand = 16.0f;

void withoutDepth(D3D12DrawState& state)
{
    state.depthStencil = depthAndStencilOff();
    state.stencilRef = 0;
}

std::array<float, 4> rectRow(const D3D12_RECT& r)
{
    return {float(r.left), float(r.top), float(r.right - 1), float(r.bottom - 1)};
}

} // namespace

float D3D12RrPasses::nextScale(const RrScaleSetting& setting, float e, bool history, float last)
{
    if (setting.mode == RrScaleSetting::off)
        return 0.0f;
    if (setting.mode == RrScaleSetting::fixed)
        return setting.value;
    if (!(e > 0.0f) || !std::isfinite(e))
        return 0.0f;
    if (!history || !(last > 0.0f))
        return e;
    if (last > kBand * e)
        return std::max(kBand * e, last / kScaleStep);
    if (last < e / kBand)
        return std::min(e / kBand, last * kScaleStep);
    return last;
}

bool D3D12RrPasses::ensureCapTextures(D3D12Gpu& gpu, const D3D12Texture& source)
{
    if (capped.resource && capped.width == source.width && capped.height == source.height &&
        capped.format == source.format)
        return true;
    capped.reset();
    over[0].reset();
    over[1].reset();
    D3D12TextureDesc desc;
    desc.width = source.width;
    desc.height = source.height;
    desc.format = source.format;
    desc.renderTarget = true;
    desc.shaderView = true;
    bool made = gpu.createCommittedTexture(desc, capped, nullptr);
    desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    made = made && gpu.createCommittedTexture(desc, over[0], nullptr) &&
           gpu.createCommittedTexture(desc, over[1], nullptr);
    if (!made) {
        capped.reset();
        over[0].reset();
        over[1].reset();
    }
    return made;
}

bool D3D12RrPasses::capColourForRr(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed,
                                   const RrPrograms& programs, D3D12Texture& source, const int32_t rect[4],
                                   float ceiling, bool historyAllowed, D3D12Texture* motion,
                                   const RrScaleSetting& setting, float exposure)
{
    if (!programs.vsUpscale || !programs.psRrCap || !programs.psRrGive || !ensureCapTextures(gpu, source))
        return false;
    const uint32_t current = 1 - currentOver;
    const bool history = historyAllowed && overValid && motion && motion->resource &&
                         int64_t(motion->width) >= rect[2] && int64_t(motion->height) >= rect[3];
    scale = nextScale(setting, exposure, historyAllowed && overValid, scale);

    UpscaleBlock block;
    block.mode = {ceiling, history ? kHistoryWeight : 0.0f, scale, 0.0f};
    block.clamp = {float(rect[0]), float(rect[1]), float(rect[2] - 1), float(rect[3] - 1)};
    const D3D12_RECT scissor{rect[0], rect[1], rect[2], rect[3]};
    prepareFullScreenPass(gpu, state, fixed, programs.vsUpscale, programs.psRrCap, &capped, nullptr, scissor, block);
    withoutDepth(state);
    state.targets[1] = &over[current];
    state.viewport = {0.0f, 0.0f, float(source.width), float(source.height), 0.0f, 1.0f};
    state.textures[UpscaleSet::kColourSlot] = &source;
    if (history) {
        state.textures[kOverSlot] = &over[currentOver];
        state.textures[kMotionSlot] = motion;
    }
    state.texturesChanged = true;
    const bool drew = state.draw(3, 0);
    state.textures[UpscaleSet::kColourSlot] = state.textures[kOverSlot] = state.textures[kMotionSlot] = nullptr;
    state.targets[1] = nullptr;
    state.texturesChanged = true;
    state.targetsChanged = true;
    currentOver = current;
    overValid = drew;
    return drew;
}

void D3D12RrPasses::drawRrNoise(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed,
                                const RrPrograms& programs, D3D12Texture& colour, const D3D12_RECT& rect, float amount,
                                uint32_t seed)
{
    if (!programs.vsUpscale || !programs.psRrNoise)
        return;
    UpscaleBlock block;
    block.mode = {amount, float(seed), 0.0f, 0.0f};
    prepareFullScreenPass(gpu, state, fixed, programs.vsUpscale, programs.psRrNoise, &colour, nullptr, rect, block);
    withoutDepth(state);
    // The colour is multiplied by the program's output; alpha stays.
    D3D12_BLEND_DESC multiply = fixed.blend;
    D3D12_RENDER_TARGET_BLEND_DESC& t = multiply.RenderTarget[0];
    t.BlendEnable = TRUE;
    t.SrcBlend = D3D12_BLEND_DEST_COLOR;
    t.DestBlend = D3D12_BLEND_ZERO;
    t.BlendOp = D3D12_BLEND_OP_ADD;
    t.SrcBlendAlpha = D3D12_BLEND_ZERO;
    t.DestBlendAlpha = D3D12_BLEND_ONE;
    t.BlendOpAlpha = D3D12_BLEND_OP_ADD;
    t.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    state.setBlend(multiply, nullptr);
    if (state.draw(3, 0))
        ++noisePasses;
}

float D3D12RrPasses::leastCeiling(float ceiling) const
{
    float least = ceiling;
    for (const float c : recentCeilings)
        if (c > 0.0f)
            least = std::min(least, c);
    return least;
}

void D3D12RrPasses::drawRrGive(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed,
                               const RrPrograms& programs, D3D12Texture& target, const D3D12_RECT& targetRect,
                               const D3D12_RECT& renderRect, D3D12Texture& output, float ceiling, D3D12Texture* shade)
{
    if (!programs.vsUpscale || !programs.psRrGive) {
        gpu.openCommandList();
        gpu.copyTexture(target, uint32_t(targetRect.left), uint32_t(targetRect.top), output, nullptr);
        return;
    }
    const float g = ceiling > 0.0f && scale > 0.0f ? 1.0f / scale : 0.0f;
    UpscaleBlock block;
    block.source = {float(renderRect.right - renderRect.left) / float(output.width),
                    float(renderRect.bottom - renderRect.top) / float(output.height), g, shade ? 1.0f : 0.0f};
    block.destination = {float(renderRect.left), float(renderRect.top), 0.0f, 0.0f};
    block.mode = {ceiling, float(targetRect.left), float(targetRect.top), leastCeiling(ceiling)};
    block.clamp = rectRow(renderRect);
    prepareFullScreenPass(gpu, state, fixed, programs.vsUpscale, programs.psRrGive, &target, nullptr, targetRect,
                          block);
    withoutDepth(state);
    state.textures[UpscaleSet::kColourSlot] = &output;
    state.textures[kOverSlot] = ceiling > 0.0f && over[currentOver].resource ? &over[currentOver] : nullptr;
    state.textures[kShadeSlot] = shade;
    state.texturesChanged = true;
    const bool drew = state.draw(3, 0);
    state.textures[UpscaleSet::kColourSlot] = state.textures[kOverSlot] = state.textures[kShadeSlot] = nullptr;
    state.texturesChanged = true;
    if (!drew)
        return;
    if (shade)
        ++givesWithShade;
    if (ceiling > 0.0f) {
        recentCeilings[ceilingCount % recentCeilings.size()] = ceiling;
        ++ceilingCount;
        ++givesWithCeiling;
    }
}

} // namespace qv
