// Each placed model's node matrices staged for the frame's draws and its top level, with
// the frame before's while the models' motion is drawn.
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

constexpr size_t kNodeFloats = 28; // seven float4 rows

} // namespace

void swapStagedNodes(ModelSlotRecords& slots, StagedNodeSet& set)
{
    std::swap(slots.stagedNodes, set.staged);
    std::swap(slots.nodesReady, set.ready);
    std::swap(slots.previousNodes, set.previous);
    std::swap(slots.previousReady, set.previousReady);
}

void D3D12ModelPass::stageNodeBuffers(const D3D12ModelFrame& frame)
{
    ModelSlotRecords& slots = state_.slots;
    slots.nodesReady.fill(false);
    slots.previousReady.fill(false);
    if (!frame.placedModels)
        return;
    const std::vector<PlacedModelView>& placed = *frame.placedModels;
    const size_t n = std::min({placed.size(), runCopies_.size(), size_t(kModelSlots)});
    for (size_t i = 0; i < n; ++i) {
        const PlacedModelView& model = placed[i];
        if (!model.asset || !runCopies_[i])
            continue;
        const size_t nodes = model.nodeRows.size() / kNodeFloats;
        const uint32_t rows = uint32_t(nodes * 7);
        if (rows == 0 || !stageArray(slots.stagedNodes[i], model.nodeRows.data(), rows)) {
            notes_.noteOnce("the device would not give an instance its node buffer");
            continue;
        }
        slots.nodesReady[i] = true;
        if (!frame.motionVectors)
            continue;
        const bool before = model.previous.valid && model.previousNodeRows.size() / kNodeFloats == nodes;
        const std::span<const float> previous = before ? model.previousNodeRows : model.nodeRows;
        slots.previousReady[i] = stageArray(slots.previousNodes[i], previous.data(), rows);
        if (!slots.previousReady[i])
            notes_.noteOnce("the device would not give an instance its node buffer");
    }
}

} // namespace qv
