// The insets the title draws inside its picture (a mirror and the like) show another
// camera's view, so the camera's motion drawn over them is wrong: their rectangles of the
// motion target are cleared to no motion.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/d3d12_resource_state.h"

#include <vector>

namespace qv {

void D3D12Renderer::Impl::clearInsetMotion()
{
    D3D12Texture& target = sceneDepth.motionTarget;
    const std::vector<StageInset>& insets = resolve.stage.insets;
    if (!target.resource || target.targetViewSlot == 0 || insets.empty())
        return;
    std::vector<D3D12_RECT> rects;
    for (const StageInset& inset : insets) {
        const DisplayMap::TargetRect r = frameMap.toTargetRectF(
            inset.x0 + float(display.x), inset.y0 + float(display.y), inset.x1 + float(display.x),
            inset.y1 + float(display.y));
        const DisplayMap::TargetRect held = r.within(target.width, target.height);
        if (held.right > held.left && held.bottom > held.top)
            rects.push_back({held.left, held.top, held.right, held.bottom});
    }
    if (rects.empty())
        return;
    gpu.transition(target, d3d12_state::renderTarget);
    gpu.flushBarriers();
    gpu.openCommandList();
    const float none[4] = {0, 0, 0, 0};
    gpu.list()->ClearRenderTargetView(gpu.targetHandle(target.targetViewSlot), none, UINT(rects.size()), rects.data());
    ++motion.insetFrames;
}

} // namespace qv
