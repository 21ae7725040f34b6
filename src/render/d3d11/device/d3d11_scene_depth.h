#pragma once
// What the scene-depth pass keeps with the device: its rasteriser, blend and depth states,
// the block its eight view rows go into, the frame's scissor and camera as the frame code
// sets them, whether the frame's next pass lays its depth over one taken before, and the
// passes refused for want of the picture's targets.

#include "platform/gfx/d3d11_device.h"
#include "render/display/frame_ledger.h"
#include "render/display/inset_view.h"
#include "render/frame/view_source.h"

#include <cstdint>

namespace qv {

struct SceneDepthPass final : DepthSource {
    // The states and block; a refused one leaves the pass not ready.
    void create(plat::gfx::D3d11Device& device);
    bool depthReady() const override { return rasterizer && blend && nearer && depthState && rows; }

    plat::gfx::Ref<plat::gfx::D3d11RasterizerState> rasterizer;
    plat::gfx::Ref<plat::gfx::D3d11BlendState> blend;
    // Over a depth taken earlier in the frame, the nearer of the two (the depth runs reversed).
    plat::gfx::Ref<plat::gfx::D3d11BlendState> nearer;
    plat::gfx::Ref<plat::gfx::D3d11DepthStencilState> depthState;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> rows; // the eight view rows, pixel slot 10
    LedgerRect scissor;                          // the frame's scissor, console pixels
    ViewSource camera;                           // the frame's camera record
    bool overEarlier = false;                    // the next pass keeps the nearer of it and the taken depth
    uint64_t refused = 0;                        // passes without the picture's target or depth
};

} // namespace qv
