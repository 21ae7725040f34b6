// The recreated HUD drawn over the composed picture: the HUD stage collects the frame's HUD
// for the canvas the display plan gives, and the overlay draws it, its images read from
// the console frame the picture was built from.
#include "render/d3d11/d3d11_impl.h"

#include "console/gpu.h"
#include "render/hud/hud_vram_image.h"

namespace qv {

bool D3D11Renderer::Impl::hudImage(const OverlayImage& image, std::vector<uint32_t>& pixels, uint32_t& width,
                                   uint32_t& height) const
{
    // This system keeps no list of pictures of their own, so an image that names one has
    // no pixels; the rest come from video memory.
    if (image.pictureId != 0 || !builtGpu)
        return false;
    decodeHudImage(builtGpu->vram, image, pixels, width, height);
    return width != 0 && height != 0;
}

void D3D11Renderer::Impl::drawHud(const CanvasLayout& layout, plat::gfx::D3d11RenderTargetView& target, uint32_t width,
                                  uint32_t height, bool overMovie)
{
    if (layout.canvasWidth <= 0 || layout.canvasHeight <= 0 || !hud.ready() || !context)
        return;
    HudDrawResult result;
    if (!hud.prepare(scene.hud, layout, width, overMovie, result))
        return;
    gpuTiming.beginSpan(GpuTiming::Span::HudOverlay);
    if (result.alone) {
        static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        context->clearRenderTargetView(target, kBlack);
    }
    hud.draw(*context, target, width, height, result,
             [this](const OverlayImage& image, std::vector<uint32_t>& pixels, uint32_t& w, uint32_t& h) {
                 return hudImage(image, pixels, w, h);
             });
    gpuTiming.endSpan(GpuTiming::Span::HudOverlay);
}

void D3D11Renderer::Impl::drawHostInterface(bool toOffscreen)
{
    hostUiDrawn = false;
    if (!drawHostUi || !chain.buffer().view || !context)
        return;
    gpuTiming.beginSpan(GpuTiming::Span::HostInterface);
    const D3D11BackBuffer& back = chain.buffer();
    plat::gfx::D3d11RenderTargetView* target = back.view.get();
    context->setRenderTargets(1, &target, nullptr);
    if (toOffscreen) {
        static constexpr float kBackdrop[4] = {0.06f, 0.06f, 0.07f, 1.0f};
        context->clearRenderTargetView(*target, kBackdrop);
    }
    const plat::gfx::D3d11Viewport viewport{0.0f, 0.0f, float(back.width), float(back.height), 0.0f, 1.0f};
    const plat::gfx::D3d11Rect whole{0, 0, int32_t(back.width), int32_t(back.height)};
    context->setViewports(1, &viewport);
    context->setScissorRects(1, &whole);
    drawHostUi();
    gpuTiming.endSpan(GpuTiming::Span::HostInterface);
    hostUiDrawn = chain.copyHostUi(*device, *context);
}

} // namespace qv
