// The recreated HUD drawn over the picture: the overlay made once when the frame building
// first asks for it, and the HUD stage's frame drawn by it, its images read from the
// console frame the picture was built from.
#include "render/d3d12/d3d12_impl.h"

#include "console/gpu.h"
#include "platform/log.h"
#include "render/d3d12/d3d12_target_clears.h"
#include "render/hud/hud_stage.h"
#include "render/hud/hud_vram_image.h"

namespace qv {

std::string D3D12Renderer::Impl::startHudOverlay()
{
    if (!hudOverlayTried && gpu.device()) {
        hudOverlayTried = true;
        D3D12HudOverlay::Programs made{};
        if (hudPrograms.make(programSet.setup(), programSet.dxil(), programs, programSet.programLog()))
            for (size_t i = 0; i < made.size(); ++i)
                made[i] = hudPrograms.program(i);
        if (!hudOverlay.create(programs, made, hudOverlayReason))
            logStatus("d3d12", "the HUD overlay cannot start: %s", hudOverlayReason.c_str());
    }
    return hudOverlayReason;
}

void D3D12Renderer::Impl::drawHud(HudStage& stage, const CanvasLayout& layout, D3D12Texture& target, uint32_t width,
                                  uint32_t height, bool alone)
{
    if (layout.canvasWidth <= 0 || layout.canvasHeight <= 0 || !hudOverlay.ready())
        return;
    HudDrawResult result;
    if (!stage.prepare(layout, int32_t(width), hudShapes, hudMesh, result, alone))
        return;
    timing.beginSpan(GpuTiming::Span::HudOverlay);
    if (result.alone) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        clearColourTarget(gpu, target, black);
    }
    // Images that name a picture of their own have no pixels here; the rest come from the
    // video memory of the frame on display, asked for again once a HUD frame.
    const Gpu* frame = publishedFrame;
    const HudImageSource source = [frame](const OverlayImage& image, std::vector<uint32_t>& pixels, uint32_t& w,
                                          uint32_t& h) {
        if (image.pictureId != 0 || !frame)
            return false;
        decodeHudImage(frame->vram, image, pixels, w, h);
        return w != 0 && h != 0;
    };
    const int64_t generation = int64_t(++hudImageGeneration);
    const auto lookup = [&](const HudBatch& batch, D3D12Texture*& texture, uint32_t& w, uint32_t& h) {
        return hudImages.imageTexture(batch.imageRef, source, generation, texture, w, h);
    };
    (void)hudOverlay.drawMesh(drawState, hudMesh, target, width, height, result.samples, result.glow, lookup);
    timing.endSpan(GpuTiming::Span::HudOverlay);
}

} // namespace qv
