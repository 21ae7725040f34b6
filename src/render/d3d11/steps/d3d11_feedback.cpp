// Framebuffer feedback: a sprite that reads a picture the game drew earlier samples this
// backend's own picture of it, a picture slot of an earlier frame or a copy of the mirror's
// region, through the transform from the view it is drawn under into that picture.
#include "render/d3d11/d3d11_impl.h"

#include "render/frame/console_pass.h"

#include <algorithm>

namespace qv {

namespace gfx = plat::gfx;

gfx::D3d11ShaderResourceView* D3D11Renderer::Impl::copyFrameRect(const LedgerRect& rect)
{
    if (!planes.made().mirror || rect.x1 <= rect.x0 || rect.y1 <= rect.y0)
        return nullptr;
    if (gfx::D3d11ShaderResourceView* kept = consoleCopies.keptRegion(rect, frameCounter))
        return kept;
    const uint32_t scale = std::max(options.internalScale, 1u);
    const uint32_t width = scale * uint32_t(rect.x1 - rect.x0), height = scale * uint32_t(rect.y1 - rect.y0);
    if (!consoleCopies.fitRegion(*device, width, height))
        return nullptr;
    // The mirror is read while no target holds it; the frame's targets come back after.
    std::array<gfx::Ref<gfx::D3d11RenderTargetView>, gfx::kTargetSlots> kept;
    for (uint32_t i = 0; i < gfx::kTargetSlots; ++i)
        kept[i] = context->renderTarget(i);
    const gfx::Ref<gfx::D3d11DepthStencilView> keptDepth = context->depthStencil();
    context->setRenderTargets(0, nullptr, nullptr);
    resolveMsaa();
    const uint32_t right = std::min<uint32_t>(scale * uint32_t(rect.x1), planes.made().mirror->desc().width);
    const uint32_t bottom = std::min<uint32_t>(scale * uint32_t(rect.y1), planes.made().mirror->desc().height);
    const gfx::Box box{scale * uint32_t(rect.x0), scale * uint32_t(rect.y0), 0, right, bottom, 1};
    gfx::D3d11ShaderResourceView* copy = consoleCopies.copyRegion(*context, *planes.made().mirror, box, rect,
                                                                  frameCounter);
    gfx::D3d11RenderTargetView* targets[gfx::kTargetSlots] = {};
    uint32_t count = 0;
    for (uint32_t i = 0; i < gfx::kTargetSlots; ++i) {
        targets[i] = kept[i].get();
        if (targets[i])
            count = i + 1;
    }
    context->setRenderTargets(count, targets, keptDepth.get());
    return copy;
}

gfx::D3d11ShaderResourceView* D3D11Renderer::Impl::feedbackPicture(const ConsoleBatch& batch,
                                                                   std::array<float, 4>& fbMap)
{
    const PictureSource& source = batch.feedbackSource;
    const LedgerRect rect{source.x0, source.y0, source.x1, source.y1};
    const PicturePlacement placement = picturePlacement(source);
    const auto transform = [&](const DisplayMap& into) {
        const PictureTransform t = displayMapTransform(placement, consoleView, into);
        fbMap = {t.scaleX, t.scaleY, t.offsetX, t.offsetY};
    };
    // Drawn again into the frame's own picture: an earlier frame's picture in the other slot.
    if (secondDraw) {
        const FramePictures& pictures = scene.pictures;
        for (int slot = 0; slot < 2; ++slot) {
            const PictureSlot& held = pictures.slots[size_t(slot)];
            gfx::D3d11ShaderResourceView* colour = pictureTargets.slot(size_t(slot)).colourRead.get();
            if (slot != pictures.current && colour && held.rect.contains(rect)) {
                transform(held.map);
                return colour;
            }
        }
    }
    gfx::D3d11ShaderResourceView* copy = copyFrameRect(rect);
    if (!copy)
        return nullptr;
    const uint32_t scale = std::max(options.internalScale, 1u);
    DisplayMap copyMap;
    copyMap.originX = float(rect.x0);
    copyMap.originY = float(rect.y0);
    copyMap.width = float(rect.x1 - rect.x0);
    copyMap.height = float(rect.y1 - rect.y0);
    copyMap.scaleX = copyMap.scaleY = float(scale);
    copyMap.targetWidth = consoleCopies.regionWidth();
    copyMap.targetHeight = consoleCopies.regionHeight();
    transform(copyMap);
    return copy;
}

} // namespace qv
