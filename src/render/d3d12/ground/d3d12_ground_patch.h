#pragma once
// Changed rectangles of the ground's maps uploaded into the ground's textures while a stage
// is shown, in place of the whole maps; the height and colour textures get their mip
// chains again.

#include "render/d3d12/ground/d3d12_ground_parts.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// x, y, width, height in texels of the map; an empty one leaves its map alone.
using GroundRect = std::array<uint32_t, 4>;

struct GroundPatchRects {
    GroundRect heights{};
    GroundRect surface{}; // the cover and colour maps share it
    GroundRect kinds{};
};

// The ground's maps as its data holds them: heights with their row length, cover bytes and
// colour texels sharing one, and the kinds with theirs (none without a kind map).
struct GroundMaps {
    const uint16_t* heights = nullptr;
    uint32_t heightRow = 0;
    const uint8_t* cover = nullptr;
    const uint32_t* colour = nullptr;
    uint32_t surfaceRow = 0;
    const uint16_t* kinds = nullptr;
    uint32_t kindRow = 0;
};

struct GroundPatchRecord {
    uint64_t patches = 0;
    double lastMs = 0;
    std::string status; // a mip chain that could not be made again
};

void patchGround(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState, D3D12MipChain& chain,
                 std::array<D3D12Texture, kGroundSlots>& slots, const GroundMaps& maps, const GroundPatchRects& rects,
                 GroundPatchRecord& record);

} // namespace qv
