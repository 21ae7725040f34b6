// The debug views over the scan-out's picture: the scene's depth the world on display was
// resolved into, as distance or as a grid on the ground, and the frame's motion as hue and
// brightness. Both find the view kept under the world on display, as the other backend's.
#include "render/d3d12/d3d12_impl.h"

#include "render/display/depth_view_pick.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint8_t kSceneDepthGroup = 3;
constexpr uint32_t kBlitBlock = 2;
constexpr uint32_t kViewRowsBlock = 10;
constexpr uint32_t kDepthSlot = 80;
constexpr uint32_t kMotionSlot = 83;
constexpr size_t kMotionShowProgram = 2;
constexpr size_t kMotionVertexProgram = 0;

} // namespace

LedgerRect D3D12Renderer::Impl::displayRect() const
{
    return {display.x, display.y, display.x + display.width, display.y + display.height};
}

bool D3D12Renderer::Impl::drawViewOver(D3D12Texture& target, const DisplayFit::Rect& rect, const InsetView::Kept& view,
                                       const std::array<float, 4>& blit, const D3D12Program* vertex,
                                       const D3D12Program* pixel, uint32_t slot, D3D12Texture& source)
{
    const D3D12_RECT out{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    setFullScreenPass(target, out, vertex, pixel, fixedStates.opaqueBlend);
    drawState.clearTextures();
    const uint32_t rowBytes = uint32_t(sizeof view.rows);
    drawState.constants[kViewRowsBlock] = gpu.uploadConstants(
        view.rows.data(), rowBytes, std::max(rowBytes, programs.largestConstants()[kViewRowsBlock]));
    drawState.constants[kBlitBlock] = gpu.uploadConstants(blit.data(), uint32_t(sizeof blit), 16);
    drawState.textures[slot] = &source;
    drawState.texturesChanged = true;
    return drawFullScreen();
}

bool D3D12Renderer::Impl::drawDepthShow(D3D12Texture& target, const DisplayFit::Rect& rect, bool pictureScale)
{
    const RendererOptions& options = planes.options();
    if (!options.depth || options.depthShow == DepthView::none)
        return false;
    const InsetView::Kept* view = keptViewOnDisplay(resolve.ledger, sceneDepth.view, displayRect());
    if (!view)
        return false;
    D3D12Texture& source = view->id == 0 ? sceneDepth.target : pictureTargets.slots[view->id - 1].linearDepth;
    const D3D12Program* vertex = programSet.program(kSceneDepthGroup, "vsFull");
    const D3D12Program* pixel = programSet.program(
        kSceneDepthGroup, options.depthShow == DepthView::grid ? "psShowGrid" : "psShowDistance");
    if (!source.resource || !vertex || !pixel)
        return false;
    const std::array<float, 4> blit = depthViewBlit(*view, displayRect(), pictureScale, source.width, source.height);
    if (!drawViewOver(target, rect, *view, blit, vertex, pixel, kDepthSlot, source))
        return false;
    ++depthViewsDrawn;
    return true;
}

bool D3D12Renderer::Impl::drawMotionShow(D3D12Texture& target, const DisplayFit::Rect& rect, bool pictureScale)
{
    D3D12Texture& motionTarget = sceneDepth.motionTarget;
    if (planes.options().motionShow == 0 || !motionTarget.resource || !makeMotionPrograms())
        return false;
    const InsetView::Kept* view = keptViewOnDisplay(resolve.ledger, sceneDepth.view, displayRect());
    if (!view)
        return false;
    std::array<float, 4> blit = depthViewBlit(*view, displayRect(), pictureScale, motionTarget.width,
                                              motionTarget.height);
    // The motion program reads its target's texels: the displayed rectangle of video memory
    // goes through the map the world was drawn by.
    if (view->id == 0 || !pictureScale) {
        const DisplayMap::TargetRect cut = frameMap.toTargetRect(display.x, display.y, display.x + display.width,
                                                                 display.y + display.height);
        blit = {float(cut.left), float(cut.top), float(cut.right - cut.left), float(cut.bottom - cut.top)};
    }
    if (!drawViewOver(target, rect, *view, blit, motionPrograms.program(kMotionVertexProgram),
                      motionPrograms.program(kMotionShowProgram), kMotionSlot, motionTarget))
        return false;
    ++motionViewsDrawn;
    return true;
}

} // namespace qv
