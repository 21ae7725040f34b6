// The frame code's part in the frame's picture of its own: the plane map and the picture
// prepared at the start of a drawn frame, video memory written outside the frame's drawing
// noted in the ledger, and the slot drawn into recorded at the frame's end.
#include "render/d3d11/d3d11_impl.h"

#include <algorithm>

namespace qv {

PictureResult D3D11Renderer::Impl::beginPicture(const PictureInput& input)
{
    frameMap = videoMemoryMap(std::max(options.internalScale, 1u));
    insetView.doneThisFrame = false;
    const PictureResult result = scene.preparePicture(input, *this);
    if (result.plan.hasPicture)
        frameMap = result.plan.map;
    return result;
}

void D3D11Renderer::Impl::noteVideoMemoryWrite(const LedgerRect& rect, bool skip)
{
    scene.ledger.noteWrite(rect, skip);
}

void D3D11Renderer::Impl::endPicture(const LedgerRect& worldRect, uint64_t hostFrame)
{
    const int32_t slot = scene.pictures.current;
    if (slot < 0 || slot > 1)
        return;
    scene.pictures.slots[size_t(slot)] = {worldRect, frameMap, hostFrame};
    scene.pictures.setSlot(scene.ledger.currentPicture, slot);
}

} // namespace qv
