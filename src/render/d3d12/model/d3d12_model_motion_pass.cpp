// The placed models' own motion, drawn over the camera's in the motion target: each model
// that had a pose the frame before is drawn from where it was then.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {

void D3D12ModelPass::drawModelsMotion(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame,
                                      D3D12Texture& target, D3D12Texture* depth,
                                      const std::array<float, 24>& motionBlock)
{
    state_.motion = "not drawn";
    motionCounts_ = {};
    if (!resourcesMade_ || !programs_.model("vsModelMotion") || !programs_.model("psModelMotion")) {
        state_.motion = "the pass's motion programs are not made";
        return;
    }
    if (!state_.world.drew || !state_.worldFrameKnown || state_.worldFrame != frame.frameNumber) {
        state_.motion = "the models did not draw this frame";
        return;
    }
    gpu_ = &gpu;
    drawState_ = &drawState;
    D3D12DrawState& d = drawState;
    for (D3D12Texture*& t : d.targets)
        t = nullptr;
    d.targets[0] = &target;
    d.depthTarget = depth;
    d.target0View = 0;
    d.depthView = 0;
    d.targetsChanged = true;
    setViewport(frame);
    d.depthStencil = presets_.test;
    const float one[4] = {1, 1, 1, 1};
    d.setBlend(presets_.opaque, one);
    bindFrameBlocks(frame, false);
    const uint32_t* largest = programList_ ? programList_->largestConstants() : nullptr;
    d.constants[1] = gpu.uploadConstants(motionBlock.data(), sizeof motionBlock, largest ? largest[1] : 0);
    usePrograms("vsModelMotion", "psModelMotion");
    const RasterPair oneSided = {&presets_.oneSided, &presets_.oneSidedMirrored};
    const RasterPair twoSided = {&presets_.twoSided, &presets_.twoSidedMirrored};
    const std::vector<PlacedModelView>* placed = frame.placedModels;
    const size_t count = placed ? std::min(placed->size(), size_t(kModelSlots)) : 0;
    for (size_t i = 0; i < count; ++i) {
        const PlacedModelView& model = (*placed)[i];
        const D3D12ModelGpu* copy = model.asset ? copies_.find(model.asset->serial) : nullptr;
        if (!copy || !model.previous.valid)
            continue;
        DrawOptions options = drawOptions(model, &motionCounts_.calls, oneSided, false);
        options.doubleSidedPair = &twoSided;
        drawForm(ModelDrawForm::Motion, model, *copy, uint32_t(i), options, {}, 0);
        motionCounts_.models++;
        motionCounts_.withPrevious++;
    }
    d.targets[0] = nullptr;
    d.depthTarget = nullptr;
    d.targetsChanged = true;
    releaseSlots(d);
    state_.motion.clear();
}

} // namespace qv
