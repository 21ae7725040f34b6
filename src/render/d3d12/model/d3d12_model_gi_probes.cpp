// Global illumination's probes: eight at the corners of each drawn model's box, traced by
// ray every frame into one buffer of 127 slices that each model's shading reads as its own.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kGiRows = 74;
constexpr uint64_t kSliceBytes = kGiRows * 16;
constexpr size_t kBoxSlot = 125;

} // namespace

void D3D12ModelPass::drawGlobalIllumination(const D3D12ModelFrame& frame)
{
    ModelFrame& block = state_.frameBlock;
    const D3D12Program* program = programs_.ray("csGiProbes");
    state_.slots.giLevel = 0;
    if (!(block.mfRt10[0] > 0) || !program)
        return;
    beginScope("models global illumination");
    // Every failure leaves the models shaded by the sky's light this frame.
    const auto without = [&] { block.mfRt10[0] = 0.0f; };
    ModelGiProbes& gi = giProbes_;
    if (!gi.buffer.resource) {
        std::string error;
        if (!gpu_->createGpuBuffer(gi.buffer, kSliceBytes * kModelSlots, 16, true, &error)) {
            notes_.noteOnce("global illumination's probes: " + error);
            return without();
        }
        for (size_t i = 0; i < kModelSlots; ++i)
            static_cast<void>(
                gpu_->makeBufferView(state_.slots.probes[i], gi.buffer.resource.Get(), kSliceBytes * i, kGiRows, 16));
    }
    const size_t placed = frame.placedModels ? frame.placedModels->size() : 0;
    const uint32_t n = uint32_t(std::min<size_t>(placed, kModelSlots));
    if (n == 0)
        return without();
    if (!stageArray(gi.boxes, rays_.topLevels.modelBoxes().data(), 2 * n))
        return without();

    D3D12DrawState& s = *drawState_;
    DrawBindings saved;
    std::copy(std::begin(s.constants), std::end(s.constants), saved.constants);
    std::copy(std::begin(s.textures), std::end(s.textures), saved.textures);
    std::copy(std::begin(s.samplers), std::end(s.samplers), saved.samplers);
    s.textures[kBoxSlot] = &gi.boxes;
    s.texturesChanged = true;
    s.unordered[0] = &gi.buffer;
    if (!s.dispatchCompute(program, n * 8, 1, 1)) {
        notes_.noteOnce("global illumination's probes: the dispatch failed");
        without();
    }
    std::fill(std::begin(s.unordered), std::end(s.unordered), nullptr);
    s.textures[kBoxSlot] = nullptr;
    s.setBindings(saved);
    gpu_->transition(gi.buffer, d3d12_state::shaderRead);
    gpu_->flushBarriers();
    if (block.mfRt10[0] > 0) {
        state_.slots.giLevel = 1;
        ++gi.frames;
    }
}

} // namespace qv
