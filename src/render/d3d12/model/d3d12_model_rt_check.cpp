// The ray-traced depth check: for every pixel of the view a ray from the eye into a
// top-level structure, its first hit's depth compared with what the rasteriser wrote,
// counted on the GPU and read back by the report a frame or more later.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kCheckBlockSlot = 1;
constexpr size_t kStructureSlot = 93;
constexpr size_t kDepthSlot = 94;
constexpr uint64_t kCountBytes = 64;

} // namespace

const D3D12Texture& D3D12ModelPass::worldTopLevel() const
{
    return rays_.topLevels.sceneLevel();
}

void D3D12ModelPass::checkRtDepth(const D3D12ModelFrame& frame)
{
    RtDepthCheckState& check = depthCheck_;
    check.asked = false;
    check.reason.clear();
    const D3D12Program* program = programs_.ray("csModelRtDepth");
    if (!program) {
        check.reason = "no program for it: " + (programs_.rayFailure().empty() ? "not made" : programs_.rayFailure());
        return;
    }
    if (!frame.hasDepth || !frame.depth || frame.depth->shaderViewSlot == 0) {
        check.reason = "the scene's depth is not readable";
        return;
    }
    if (!rays_.topLevels.ready()) {
        std::string reason = "no scene to build the top level from";
        if (!frame.rtScene || !buildTopLevel(*gpu_, rays_, *frame.rtScene, reason)) {
            check.reason = reason;
            return;
        }
    }
    if (!bindScreenDepth(frame, checkDepth_)) {
        check.reason = "the depth could not be resolved";
        return;
    }
    std::string error;
    if (!check.counts.resource && !gpu_->createGpuBuffer(check.counts, kCountBytes, 0, true, &error)) {
        check.reason = "the counts' buffer: " + error;
        return;
    }
    if (!check.readback.resource) {
        check.readback = gpu_->createReadbackBuffer(kCountBytes, &error);
        if (!check.readback.resource) {
            check.reason = "no readback buffer: " + error;
            return;
        }
    }
    const uint32_t zeros[4] = {};
    static_cast<void>(gpu_->clearUavUint(check.counts, zeros));

    const std::array<int32_t, 4> rect = {int32_t(screenScissor_.left), int32_t(screenScissor_.top),
                                         int32_t(screenScissor_.right), int32_t(screenScissor_.bottom)};
    const RtCheckBlock block = rtCheckBlock(state_.frameBlock, rect, check.target);
    const D3D12Texture* structure = check.target == RtCheckTarget::Models  ? &rays_.topLevels.modelsLevel()
                                    : check.target == RtCheckTarget::World ? &worldTopLevel()
                                                                           : frame.forestLevel;
    D3D12DrawState& s = *drawState_;
    DrawBindings saved;
    std::copy(std::begin(s.constants), std::end(s.constants), saved.constants);
    std::copy(std::begin(s.textures), std::end(s.textures), saved.textures);
    std::copy(std::begin(s.samplers), std::end(s.samplers), saved.samplers);
    s.clearBindings();
    s.constants[kCheckBlockSlot] = gpu_->uploadConstants(
        &block, sizeof block, std::max<uint32_t>(256, program->constantSizes[kCheckBlockSlot]));
    s.textures[kStructureSlot] = structure && structure->resource ? const_cast<D3D12Texture*>(structure) : nullptr;
    s.textures[kDepthSlot] = &checkDepth_.texture;
    s.unordered[0] = &check.counts;
    const uint32_t width = uint32_t(std::max(0, rect[2] - rect[0]));
    const uint32_t height = uint32_t(std::max(0, rect[3] - rect[1]));
    if (!s.dispatchCompute(program, (width + 7) / 8, (height + 7) / 8, 1))
        check.reason = "the dispatch failed";
    s.textures[kStructureSlot] = nullptr;
    s.textures[kDepthSlot] = nullptr;
    std::fill(std::begin(s.unordered), std::end(s.unordered), nullptr);
    s.setBindings(saved);

    gpu_->copyBufferToHost(check.readback, 0, check.counts, 0, kCountBytes);
    check.pending = true;
    check.fence = gpu_->lastSignaled() + 1;
    check.rect = rect;
    check.samples = uint32_t(std::max(1, frame.samples));
}

} // namespace qv
