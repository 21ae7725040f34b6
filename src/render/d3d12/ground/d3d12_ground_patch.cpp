#include "render/d3d12/ground/d3d12_ground_patch.h"

#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <chrono>

namespace qv {

void patchGround(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState, D3D12MipChain& chain,
                 std::array<D3D12Texture, kGroundSlots>& slots, const GroundMaps& maps, const GroundPatchRects& rects,
                 GroundPatchRecord& record)
{
    const auto start = std::chrono::steady_clock::now();
    const auto patch = [&](GroundSlot slot, const GroundRect& r, const void* source, uint32_t row,
                           uint32_t bytesPerTexel) {
        if (source)
            chain.patchTexture(gpu, pipelines, drawState, slots[size_t(slot)], r[0], r[1], r[2], r[3], source, row,
                               bytesPerTexel, groundSlot(slot).chain, record.status);
    };
    patch(GroundSlot::Height, rects.heights, maps.heights, maps.heightRow, 2);
    patch(GroundSlot::Cover, rects.surface, maps.cover, maps.surfaceRow, 1);
    patch(GroundSlot::Colour, rects.surface, maps.colour, maps.surfaceRow, 4);
    patch(GroundSlot::Kinds, rects.kinds, maps.kinds, maps.kindRow, 2);
    ++record.patches;
    record.lastMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace qv
