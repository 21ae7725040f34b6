// The ray-traced depth check: for every pixel of the view a ray from the eye into a
// top-level structure (or, walked in software, into the trees of the models, the world and
// the forest and the ground's maps), its first hit's depth compared with what the
// rasteriser wrote, counted on the GPU and read back by the report a frame or more later.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/model/d3d12_model_prepare.h"
#include "render/d3d12/model/d3d12_world_ray_handover.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/d3d12/rays/d3d12_check_depth_keep.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kCheckBlockSlot = 0;
constexpr uint32_t kFrameBlockSlot = 4;
// The top level where the device has ray queries; walked in software, the models' tree.
constexpr size_t kStructureSlot = 127;
constexpr size_t kDepthSlot = 118;
constexpr size_t kDepthBeforeSlot = 87;
constexpr uint64_t kCountBytes = 64;

} // namespace

const D3D12Texture& D3D12ModelPass::worldTopLevel() const
{
    return rays_.topLevels.sceneLevel();
}

void D3D12ModelPass::checkRtDepth(const D3D12ModelFrame& frame)
{
    for (RayDepthCheck& check : depthChecks_.checks)
        if (check.asked)
            checkRtDepth(frame, check);
}

RtCheckStructures D3D12ModelPass::checkedStructures(const D3D12ModelFrame& frame, RtCheckTarget target) const
{
    const uint32_t samples = uint32_t(std::max(1, frame.samples));
    if (frame.softwareRays) {
        RtWalkedTrees walked;
        walked.modelsTree = rays_.softTreeStaged;
        walked.modelParts = rays_.softParts.taken;
        walked.morphedParts = rays_.softParts.morphed;
        walked.partsLeftOut = rays_.softParts.leftOut;
        walked.models = rays_.softParts.models;
        walked.worldTree = frame.world.worldTree != nullptr;
        walked.worldMeshes = frame.world.worldMeshes;
        walked.ground = frame.world.groundTraced && frame.world.groundHeight != nullptr;
        walked.forestTree = frame.world.forestTree != nullptr;
        walked.forestCells = frame.world.forestCells;
        walked.forestTrees = frame.world.forestTrees;
        return walkedStructures(target, walked, samples);
    }
    // Through the device's top levels: the models' bottom levels and their instances, with
    // the world's meshes (one level and one instance each) where the scene's level holds
    // them; the near forest's tree models under the instances of its own top level.
    const D3D12ModelTopLevels& levels = rays_.topLevels;
    RtCheckStructures s;
    s.samples = samples;
    if (target == RtCheckTarget::Forest) {
        if (frame.forestLevel) {
            s.structures = s.drawsIn = D3D12ForestRt::treeModels;
            s.instances = frame.world.forestSlots;
        }
        return s;
    }
    const uint32_t world = target == RtCheckTarget::World && levels.worldBuilt() ? levels.worldInstances() : 0;
    s.structures = levels.levelSum() + world;
    s.drawsIn = levels.geometrySum() + world;
    s.morphed = levels.morphedSum();
    s.leftOut = levels.leftOutSum();
    s.instances = levels.modelInstances() + world;
    return s;
}

void D3D12ModelPass::checkRtDepth(const D3D12ModelFrame& frame, RayDepthCheck& check)
{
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
    // The world's and the near forest's are compared over the pixels the ground's step and its
    // near trees laid depth in, from the depth as they left it (later passes draw over it).
    const bool kept = check.target != RtCheckTarget::Models;
    if (kept && !checkDepthKept(check, gpu_->lastSignaled() + 1)) {
        check.reason = !check.keptFailure.empty()              ? check.keptFailure
                       : check.target == RtCheckTarget::Forest ? "the near forest laid no depth in this frame"
                                                               : "the ground's step laid no depth in this frame";
        check.asked = true;
        return;
    }
    check.kept = false;
    if (kept ? !resolveDepth(frame, check.keptAfter, checkDepth_) ||
                   !resolveDepth(frame, check.keptBefore, checkDepthBefore_)
             : !bindScreenDepth(frame, checkDepth_)) {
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
    RtCheckBlock block = rtCheckBlock(state_.frameBlock, rect, check.target, frame.groundShift);
    const bool changedOnly = kept || check.modelsOnly;
    block.rcTol[2] = changedOnly ? 1.0f : 0.0f;
    const D3D12Texture* structure = check.target == RtCheckTarget::Models  ? &rays_.topLevels.modelsLevel()
                                    : check.target == RtCheckTarget::World ? &worldTopLevel()
                                                                           : frame.forestLevel;
    // The walks' words of the world: the ground's maps where they are traced, and the eye.
    ModelFrame walk = state_.frameBlock;
    RtSwitches rt;
    handOverSwitches(frame.world, rt);
    writeWalkWords(frame, rt, frame.world.groundTraced, true, walk);
    D3D12DrawState& s = *drawState_;
    DrawBindings saved;
    std::copy(std::begin(s.constants), std::end(s.constants), saved.constants);
    std::copy(std::begin(s.textures), std::end(s.textures), saved.textures);
    std::copy(std::begin(s.samplers), std::end(s.samplers), saved.samplers);
    s.clearBindings();
    s.constants[kCheckBlockSlot] = gpu_->uploadConstants(
        &block, sizeof block, std::max<uint32_t>(256, program->constantSizes[kCheckBlockSlot]));
    s.constants[kFrameBlockSlot] = gpu_->uploadConstants(
        &walk, sizeof walk, std::max<uint32_t>(256, program->constantSizes[kFrameBlockSlot]));
    if (frame.softwareRays) {
        s.textures[kStructureSlot] = rays_.softTreeStaged ? &rays_.softTree : nullptr;
        s.textures[79] = frame.world.worldTree;
        s.textures[77] = frame.world.forestTree;
        s.textures[84] = frame.world.groundHeight;
        s.textures[85] = frame.world.groundColour;
        s.textures[86] = frame.world.groundCover;
        for (D3D12Texture* read : {frame.world.groundHeight, frame.world.groundColour, frame.world.groundCover})
            if (read)
                gpu_->transition(*read, d3d12_state::shaderRead);
    } else {
        s.textures[kStructureSlot] = structure && structure->resource ? const_cast<D3D12Texture*>(structure) : nullptr;
    }
    s.textures[kDepthSlot] = &checkDepth_.texture;
    s.textures[kDepthBeforeSlot] = changedOnly ? &checkDepthBefore_.texture : nullptr;
    s.texturesChanged = true;
    s.unordered[0] = &check.counts;
    const uint32_t width = uint32_t(std::max(0, rect[2] - rect[0]));
    const uint32_t height = uint32_t(std::max(0, rect[3] - rect[1]));
    if (!s.dispatchCompute(program, (width + 7) / 8, (height + 7) / 8, 1))
        check.reason = "the dispatch failed";
    std::fill(std::begin(s.unordered), std::end(s.unordered), nullptr);
    s.setBindings(saved);

    gpu_->copyBufferToHost(check.readback, 0, check.counts, 0, kCountBytes);
    check.pending = true;
    check.fence = gpu_->lastSignaled() + 1;
    check.rect = rect;
    check.structures = checkedStructures(frame, check.target);
}

} // namespace qv
