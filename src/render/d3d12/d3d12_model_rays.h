#pragma once
// What the model pass keeps for its ray queries and its temporal passes, in one record:
// the frame's top levels and geometry rows, the history carried between frames, the photo
// texture, the self-shadow slots and the shadow array's trouble.

#include "render/d3d12/d3d12_model_history.h"
#include "render/d3d12/d3d12_model_rows.h"
#include "render/d3d12/d3d12_model_services.h"
#include "render/d3d12/d3d12_model_top_levels.h"

namespace qv {

struct D3D12ModelRays {
    D3D12ModelTopLevels topLevels;
    D3D12ModelRows rows;
    D3D12ModelHistory history;
    ModelPhoto photo;
    std::array<int32_t, kShadowPlacements> selfShadowSlots{};
    SelfShadowArrayTrouble shadowTrouble;
};

} // namespace qv
