// The scene-depth pass's device objects: its rasteriser, blend and depth states and the
// block of the view's rows, made with the device.
#include "render/d3d11/device/d3d11_scene_depth.h"

#include "render/d3d11/device/d3d11_state_tables.h"
#include "render/pass_prep/view_rows.h"

namespace qv {

namespace gfx = plat::gfx;

void SceneDepthPass::create(gfx::D3d11Device& device)
{
    gfx::D3d11RasterizerDesc raster;
    raster.fill = gfx::D3d11Fill::Solid;
    raster.cull = gfx::D3d11Cull::None;
    raster.depthClip = true;
    raster.scissor = true;
    gfx::D3d11BufferDesc block;
    block.byteWidth = sizeof(ViewRows);
    block.usage = gfx::D3d11Usage::Dynamic;
    block.bindFlags = gfx::kBindConstantBuffer;
    block.cpuAccess = gfx::kCpuWrite;
    rasterizer.reset();
    blend.reset();
    nearer.reset();
    depthState.reset();
    rows.reset();
    static_cast<void>(device.createRasterizerState(raster, rasterizer));
    static_cast<void>(device.createBlendState(gfx::D3d11BlendDesc{}, blend));
    gfx::D3d11BlendDesc keepNearer;
    gfx::D3d11TargetBlend& target = keepNearer.targets[0];
    target.enable = true;
    target.source = target.destination = gfx::D3d11Blend::One;
    target.op = gfx::D3d11BlendOp::Max;
    target.sourceAlpha = target.destinationAlpha = gfx::D3d11Blend::One;
    target.alphaOp = gfx::D3d11BlendOp::Max;
    static_cast<void>(device.createBlendState(keepNearer, nearer));
    static_cast<void>(device.createDepthStencilState(depthStencilOffDesc(), depthState));
    static_cast<void>(device.createBuffer(block, nullptr, rows));
}

} // namespace qv
