#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/present/gpu_timing.h"

#include <cstring>
#include <utility>

namespace qv {

void D3D12ModelPass::bindFrameBlocks(const D3D12ModelFrame& frame, bool withMipBias)
{
    D3D12DrawState& s = *drawState_;
    const uint32_t* largest = programList_ ? programList_->largestConstants() : nullptr;
    const auto upload = [&](uint32_t slot, const void* block, uint32_t size) {
        s.constants[slot] = gpu_->uploadConstants(block, size, largest ? largest[slot] : 0);
    };
    upload(4, &state_.frameBlock, sizeof state_.frameBlock);
    upload(7, &state_.studio, sizeof state_.studio);
    upload(8, &state_.environment, sizeof state_.environment);

    const auto sampler = [&](size_t slot, uint32_t id) {
        if (s.samplers[slot] != id) {
            s.samplers[slot] = id;
            s.samplersChanged = true;
        }
    };
    sampler(2, frame.samplerOverride != 0 ? frame.samplerOverride : presets_.linearClampNoMips);
    sampler(3, presets_.shadowCompare);
    sampler(4, presets_.linearClampMips);
    const float bias = withMipBias ? frame.mipBias : 0.0f;
    for (size_t i = 0; i < presets_.materialSamplers.size(); ++i)
        sampler(7 + i, gpu_->biasedSampler(presets_.materialSamplers[i], bias));
}

void D3D12ModelPass::drawForm(ModelDrawForm form, const PlacedModelView& placed, const D3D12ModelGpu& copy,
                              uint32_t slot, const DrawOptions& options, const FormSweep& sweep, size_t primitive)
{
    ModelDrawCounts counts;
    // The paint's pictures, made on the first draw that needs them, for every primitive.
    DrawOptions painted = options;
    painted.paint = paints_.paintTextures(*gpu_, placed.paint, state_.passFrames);
    drawPrimitives(*gpu_, *drawState_, programList_, form, placed, copy, slot, state_.slots, painted, sweep, primitive,
                   notes_, counts);
    state_.world.oneSamplerCalls += counts.oneSampler;
    if (counts.refused > 0) {
        state_.refusedDraws += counts.refused;
        state_.lastRefusal = counts.lastRefusal;
    }
}

void D3D12ModelPass::drawModelDepth(const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                                    const DrawOptions& options, bool cutOutsToo, int32_t sweep)
{
    drawForm(ModelDrawForm::Depth, placed, copy, slot, options, {cutOutsToo, false, sweep}, 0);
}

void D3D12ModelPass::drawModelOpaque(const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                                     const DrawOptions& options, bool split, bool maskAllowed, int32_t sweep)
{
    drawForm(ModelDrawForm::Opaque, placed, copy, slot, options, {split, maskAllowed, sweep}, 0);
}

void D3D12ModelPass::drawModelWire(const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                                   const DrawOptions& options)
{
    drawForm(ModelDrawForm::Wire, placed, copy, slot, options, {}, 0);
}

void D3D12ModelPass::drawModelGlass(const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                                    const DrawOptions& options, size_t primitive)
{
    drawForm(ModelDrawForm::Glass, placed, copy, slot, options, {}, primitive);
}

void D3D12ModelPass::drawModelShadow(const PlacedModelView& placed, const D3D12ModelGpu& copy, uint32_t slot,
                                     const DrawOptions& options)
{
    drawForm(ModelDrawForm::SelfShadow, placed, copy, slot, options, {}, 0);
}

void D3D12ModelPass::clearTarget(D3D12Texture& texture, const float colour[4], uint32_t viewSlot)
{
    gpu_->transition(texture, d3d12_state::renderTarget);
    gpu_->flushBarriers();
    gpu_->openCommandList();
    gpu_->list()->ClearRenderTargetView(gpu_->targetHandle(viewSlot ? viewSlot : texture.targetViewSlot), colour, 0,
                                        nullptr);
}

void D3D12ModelPass::clearDepth(D3D12Texture& texture, float depth, uint32_t viewSlot,
                                std::span<const D3D12_RECT> within)
{
    gpu_->transition(texture, d3d12_state::depthWrite);
    gpu_->flushBarriers();
    gpu_->openCommandList();
    const D3D12_CLEAR_FLAGS flags = within.empty() ? D3D12_CLEAR_FLAG_DEPTH
                                                   : D3D12_CLEAR_FLAG_DEPTH | D3D12_CLEAR_FLAG_STENCIL;
    gpu_->list()->ClearDepthStencilView(gpu_->depthHandle(viewSlot ? viewSlot : texture.depthViewSlot), flags, depth, 0,
                                        UINT(within.size()), within.empty() ? nullptr : within.data());
}

void D3D12ModelPass::bindFrameTargets(const D3D12ModelFrame& frame, bool withSecond)
{
    D3D12DrawState& s = *drawState_;
    s.targets[0] = frame.picture;
    s.targets[1] = withSecond && frame.picture ? frame.secondTarget : nullptr;
    s.targets[2] = nullptr;
    s.depthTarget = frame.depth;
    s.targetsChanged = true;
    setViewport(frame);
}

void D3D12ModelPass::setViewport(const D3D12ModelFrame& frame)
{
    drawState_->viewport = {frame.viewport[0], frame.viewport[1], frame.viewport[2], frame.viewport[3], 0.0f, 1.0f};
    drawState_->scissor = {frame.scissor[0], frame.scissor[1], frame.scissor[2], frame.scissor[3]};
}

bool D3D12ModelPass::drawFullScreenBlock(const D3D12Program* pixel, const D3D12_DEPTH_STENCIL_DESC& depthStencil,
                                         const D3D12Program* vertex)
{
    D3D12DrawState& s = *drawState_;
    s.desc.raster = presets_.twoSided;
    s.depthStencil = depthStencil;
    s.desc.inputLayout = 0;
    s.vertexProgram = vertex;
    s.desc.vertexProgram = vertex ? vertex->id : 0;
    s.pixelAsked = pixel;
    return drawInstances(3, 1);
}

bool D3D12ModelPass::drawInstances(uint32_t vertexCount, uint32_t instanceCount)
{
    if (drawState_->drawInstanced(vertexCount, instanceCount, 0))
        return true;
    state_.refusedDraws++;
    state_.lastRefusal = drawState_->failure;
    return false;
}

bool D3D12ModelPass::drawFullScreen(D3D12Texture& target, uint32_t targetView, uint32_t width, uint32_t height,
                                    const D3D12Program* pixel, const D3D12_RECT* rect, D3D12Texture* second,
                                    D3D12Texture* third)
{
    D3D12DrawState& s = *drawState_;
    s.targets[0] = &target;
    s.targets[1] = second;
    s.targets[2] = second ? third : nullptr;
    s.depthTarget = nullptr;
    s.target0View = targetView;
    s.targetsChanged = true;
    s.viewport = {0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    s.scissor = rect ? *rect : D3D12_RECT{0, 0, LONG(width), LONG(height)};
    const float one[4] = {1, 1, 1, 1};
    s.setBlend(presets_.opaque, one);
    return drawFullScreenBlock(pixel, presets_.off, programs_.model("vsModelFull"));
}

bool D3D12ModelPass::copyPicture(const D3D12ModelFrame& frame)
{
    D3D12Texture* picture = frame.picture;
    if (!picture || !picture->resource)
        return false;
    if (!colourCopy_.resource || colourCopy_.width != picture->width || colourCopy_.height != picture->height ||
        colourCopy_.format != picture->format) {
        colourCopy_.reset();
        D3D12TextureDesc desc;
        desc.width = picture->width;
        desc.height = picture->height;
        desc.format = picture->format;
        desc.shaderView = true;
        if (!gpu_->createCommittedTexture(desc, colourCopy_, nullptr)) {
            colourCopy_.reset();
            notes_.noteOnce("the device would not give the picture its copy");
            return false;
        }
    }
    if (picture->samples > 1)
        gpu_->resolveTexture(colourCopy_, *picture, picture->format, 0);
    else
        gpu_->copyTexture(colourCopy_, 0, 0, *picture, nullptr);
    return true;
}

bool D3D12ModelPass::bindScreenDepth(const D3D12ModelFrame& frame, D3D12KeptTarget& kept)
{
    return frame.hasDepth && frame.depth && resolveDepth(frame, *frame.depth, kept);
}

bool D3D12ModelPass::bindDepthRead(const D3D12ModelFrame& frame, D3D12KeptTarget& kept, bool copied)
{
    if (!frame.hasDepth || !frame.depth || frame.depth->shaderViewSlot == 0)
        return false;
    const bool asLaid = frame.depth->samples <= 1;
    if (!asLaid || copied) {
        if (!resolveDepth(frame, *frame.depth, kept))
            return false;
        setTexture(118, &kept.texture);
    } else {
        screenScissor_ = screenDepthScissor(frame.scissor, frame.viewport);
    }
    setTexture(121, asLaid ? frame.depth : nullptr);
    return true;
}

bool D3D12ModelPass::resolveDepth(const D3D12ModelFrame& frame, D3D12Texture& depth, D3D12KeptTarget& kept)
{
    if (depth.shaderViewSlot == 0)
        return false;
    const uint32_t width = uint32_t(frame.viewport[2]);
    const uint32_t height = uint32_t(frame.viewport[3]);
    if (!ensureTarget(*gpu_, width, height, DXGI_FORMAT_R32_FLOAT, kept, false, nullptr)) {
        notes_.noteOnce("the device would not give the screen's depth its target");
        return false;
    }
    const bool multi = depth.samples > 1;
    drawState_->textures[120] = multi ? &depth : nullptr;
    drawState_->textures[121] = multi ? nullptr : &depth;
    drawState_->texturesChanged = true;
    screenScissor_ = screenDepthScissor(frame.scissor, frame.viewport);
    // A single-sampled depth's program reads no multisampled texture, which not every device
    // runs.
    const bool copied = drawFullScreen(kept.texture, 0, width, height,
                                       programs_.model(multi ? "psDepthResolve" : "psDepthResolveOne"), &screenScissor_,
                                       nullptr, nullptr);
    drawState_->textures[120] = nullptr;
    drawState_->textures[121] = nullptr;
    if (!copied)
        notes_.noteOnce("the screen's depth copy was refused: " + drawState_->failure);
    return copied;
}

bool D3D12ModelPass::stageArray(D3D12Texture& texture, const void* items, uint32_t count)
{
    constexpr uint32_t kOwnPageItems = 524289; // above 8 MiB
    if (count == 0)
        return false;
    const uint64_t bytes = uint64_t(count) * 16;
    gpu_->openCommandList();
    const D3D12RingSpan span = count >= kOwnPageItems ? gpu_->stageOwnPage(bytes, false)
                                                      : gpu_->stageInRing(gpu_->uploadRing(), bytes, 256, false);
    if (!span)
        return false;
    std::memcpy(span.cpu, items, bytes);
    return gpu_->makeBufferView(texture, span.resource, span.offset, count, 16);
}

uint64_t D3D12ModelPass::takeScopeTotals(std::map<std::string, double>& totals)
{
    totals = std::move(scopeTotals_);
    scopeTotals_.clear();
    return std::exchange(scopeFrames_, 0);
}

void D3D12ModelPass::beginScope(const char* name)
{
    const auto now = std::chrono::steady_clock::now();
    if (openScope_ || name)
        scopeTotals_[openScope_ ? openScope_ : "models start"] +=
            std::chrono::duration<double, std::milli>(now - scopeChanged_).count();
    scopeChanged_ = now;
    if (openScope_ && gpu_ && gpu_->listOpen())
        gpu_->list()->EndEvent();
    // The GPU's time is stamped where a scope closes, under the closed scope's name.
    if (timing_ && (openScope_ || name))
        timing_->probe(openScope_ ? openScope_ : "models start");
    openScope_ = name;
    if (name && gpu_)
        gpu_->beginEvent(name);
}

} // namespace qv
