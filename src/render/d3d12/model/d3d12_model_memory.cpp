// The model pass's memory paragraph from what it holds on the device: its copies, their
// textures by kind, the paints, its own targets (both raw occlusion targets among them),
// the radiance cache's buffer, the self-shadow array's layers and the lamp list; and what
// the adapter's own memory holds of the process, as DXGI tells it.
#include "platform/gfx/format.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/model/d3d12_pass_memory.h"
#include "render/d3d12/rays/d3d12_rays_door.h"

#include <algorithm>

namespace qv {
namespace {

void addTarget(std::vector<ModelPassMemory::Target>& targets, const D3D12Texture& texture)
{
    if (!texture.resource || texture.isBuffer)
        return;
    const uint32_t bytes = plat::gfx::formatInfo(texture.format).blockBytes;
    targets.push_back({texture.width, texture.height * texture.slices, bytes != 0 ? bytes : 4u});
}

} // namespace

std::string D3D12ModelPass::describeMemory(const std::optional<plat::gfx::VideoMemoryInfo>& adapterLocal) const
{
    ModelPassMemory memory;
    if (adapterLocal) {
        memory.budgetKnown = true;
        memory.usage = adapterLocal->currentUsage;
        memory.budget = adapterLocal->budget;
    }
    for (const auto& [serial, copy] : copies_.all())
        memory.assets.push_back({copy.name, copy.use.firstBytes, copy.use.secondBytes});
    memory.paintBytes = paints_.bytes();
    memory.paintsMade = paints_.builds();
    memory.paintsMs = paints_.buildMs();
    // The paints the frames' ends made are those made ahead of the frames that drew them.
    memory.paintsAhead = std::min(paintQueue_.handled(), memory.paintsMade);
    memory.paintsAheadMs = std::min(paintQueue_.timeMs(), memory.paintsMs);
    memory.rgba8 = uint32_t(state_.textures.byKind[0]);
    memory.bc7 = uint32_t(state_.textures.byKind[1]);
    memory.bc5 = uint32_t(state_.textures.byKind[2]);
    for (const D3D12KeptTarget* kept : {&worldDepth_, &overDepth_, &occlusion_.screenDepth, &occlusion_.raw[0],
                                        &occlusion_.raw[1], &occlusion_.blurred, &checkDepth_, &checkDepthBefore_,
                                        &effectDepth_, &smokeTarget_, &exhaustDepth_, &hazeField_})
        addTarget(memory.targets, kept->texture);
    addTarget(memory.targets, colourCopy_);
    memory.occlusionWhole = {occlusion_.raw[0].width, occlusion_.raw[0].height};
    memory.occlusionHalf = {occlusion_.raw[1].width, occlusion_.raw[1].height};
    memory.firstClears = occlusion_.clears;
    memory.lastFirstClear = occlusion_.regionNote;
    memory.cacheBuffer = cacheBuffers_ && cacheBuffers_->buffersExist();
    memory.shadowLayers = shadowMap_.slices;
    memory.shadowSide = shadowMap_.side;
    for (const D3D12Texture& list : lampArrays_)
        memory.lampListBytes += uint64_t(list.width) * 16;
    return describeModelPassMemory(memory);
}

} // namespace qv
