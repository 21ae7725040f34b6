#include "render/d3d12/device/d3d12_target_clears.h"

#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/device/d3d12_resource_state.h"

namespace qv {

void clearColourTarget(D3D12Gpu& gpu, D3D12Texture& texture, const float colour[4])
{
    if (!texture.resource || texture.targetViewSlot == 0)
        return;
    gpu.transition(texture, d3d12_state::renderTarget);
    gpu.flushBarriers();
    gpu.openCommandList();
    gpu.list()->ClearRenderTargetView(gpu.targetHandle(texture.targetViewSlot), colour, 0, nullptr);
}

void clearColourRects(D3D12Gpu& gpu, D3D12Texture& texture, const float colour[4], const std::vector<D3D12_RECT>& rects)
{
    std::vector<D3D12_RECT> kept;
    for (const D3D12_RECT& rect : rects)
        if (rect.right > rect.left && rect.bottom > rect.top)
            kept.push_back(rect);
    if (!texture.resource || texture.targetViewSlot == 0 || kept.empty())
        return;
    gpu.transition(texture, d3d12_state::renderTarget);
    gpu.flushBarriers();
    gpu.openCommandList();
    gpu.list()->ClearRenderTargetView(gpu.targetHandle(texture.targetViewSlot), colour, UINT(kept.size()), kept.data());
}

void clearDepthTarget(D3D12Gpu& gpu, D3D12Texture& texture, bool depth, bool stencil, float depthValue)
{
    if (!texture.resource || texture.depthViewSlot == 0 || !(depth || stencil))
        return;
    gpu.openCommandList();
    gpu.transition(texture, d3d12_state::depthWrite);
    gpu.flushBarriers();
    const auto flags = D3D12_CLEAR_FLAGS((depth ? D3D12_CLEAR_FLAG_DEPTH : 0) |
                                         (stencil ? D3D12_CLEAR_FLAG_STENCIL : 0));
    gpu.list()->ClearDepthStencilView(gpu.depthHandle(texture.depthViewSlot), flags, depthValue, 0, 0, nullptr);
}

void clearDepthRects(D3D12Gpu& gpu, D3D12Texture& texture, const std::vector<D3D12_RECT>& rects, float depthValue)
{
    if (!texture.resource || texture.depthViewSlot == 0 || rects.empty())
        return;
    gpu.openCommandList();
    gpu.transition(texture, d3d12_state::depthWrite);
    gpu.flushBarriers();
    gpu.list()->ClearDepthStencilView(gpu.depthHandle(texture.depthViewSlot), D3D12_CLEAR_FLAG_DEPTH, depthValue, 0,
                                      UINT(rects.size()), rects.data());
}

} // namespace qv
