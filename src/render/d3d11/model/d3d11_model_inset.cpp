// An inset's run of the model pass: the world's models drawn again inside the inset's
// rectangle with its view, on a depth started over there, with its own status.
#include "platform/gfx/d3d11_context.h"
#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/d3d11/model/d3d11_model_pass.h"

#include <algorithm>

namespace qv {

using namespace plat::gfx;

void D3D11ModelPass::drawInset(D3d11Device* lentDevice, D3d11Context* lentContext, const D3D11ModelFrame& frame)
{
    device = lentDevice;
    context = lentContext;
    timing = frame.timing;
    insetStatus = Status{};
    if (!ensureResources()) {
        insetStatus.reason = error;
        return;
    }
    if (!worldStatus.drawn || lastWorldFrame != frameCounter) {
        insetStatus.reason = "the world's models did not draw this frame";
        return;
    }
    if (!frame.depth || !frame.block) {
        insetStatus.reason = "no depth to start over";
        return;
    }
    const Status world = worldStatus;
    const bool worldScreenDepth = screenDepthReady;
    const std::array<int32_t, 4> worldRect = occlusionRect;
    worldStatus = Status{};
    uploadBlock(objects.block(ModelBlock::frame), frame.block, sizeof(ModelFrame));
    bindPassState();

    // The rectangle's depth becomes the far value.
    context->setRenderTargets(0, nullptr, frame.depth);
    setViewport(frame);
    context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    drawFullScreen(kNoProgram, ModelDepth::alwaysWrite, ModelProgram::vsModelFull);

    // The inset's camera keeps the world's position, so the world's node rows serve, except
    // for the models the inset changed, whose rows go into bank B. A model it hides, or one
    // it lists past the world's drawable ones, is not drawn.
    const size_t count = frame.models ? std::min(frame.models->size(), kModelSlots) : 0;
    const std::array<uint8_t, kModelSlots> worldDrawable = drawable;
    for (size_t i = 0; i < count; ++i) {
        const D3D11PlacedModel& model = (*frame.models)[i];
        drawable[i] = drawable[i] && model.copy && model.copy->vertices && model.copy->indices;
        if (drawable[i] && i < frame.insetFlags.size() && frame.insetFlags[i]) {
            useBankB[i] = uploadNodes(nodeBuffers[kModelSlots + i], model.nodeRows) ? 1 : 0;
            drawable[i] = useBankB[i];
        }
    }
    for (size_t i = count; i < kModelSlots; ++i)
        drawable[i] = 0;
    drawModelSequence(frame, count);
    useBankB.fill(0);
    drawable = worldDrawable;
    beginScope(nullptr);
    std::array<uint32_t, 5> perKind{};
    if (const uint32_t streaks = collectFrameStreaks(frame, perKind); streaks != 0 && bindScreenDepth(frame)) {
        prepareTrailConstants(frame);
        if (drawStreaks(frame, streaks, perKind, screenDepth.shaderView.get()))
            worldStatus.streaksDrawn = int32_t(streaks);
        D3d11ShaderResourceView* const none = nullptr;
        context->setShaderResources(ShaderStage::Pixel, 118, 1, &none);
        context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    }
    unbindModelSlots();
    worldStatus.drawn = true;

    insetStatus = worldStatus;
    worldStatus = world;
    screenDepthReady = worldScreenDepth;
    occlusionRect = worldRect;
    uploadBlock(objects.block(ModelBlock::frame), &worldFrameBlock, sizeof worldFrameBlock);
}

} // namespace qv
