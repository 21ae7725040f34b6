// The backend's HUD overlay: made once when the frame building first asks for it, and the
// draw of one of its layers from the HUD stage's draw list.
#include "render/d3d11/d3d11_impl.h"

#include "platform/log.h"
#include "render/shaders/shader_log.h"

namespace qv {

std::string D3D11Renderer::Impl::startHudOverlay()
{
    if (!hudOverlayTried && device) {
        hudOverlayTried = true;
        if (!hudOverlay.create(*device, shaders, hudOverlayReason))
            logStatus("d3d11", "the HUD overlay cannot start: %s", hudOverlayReason.c_str());
    }
    // This backend always has an overlay to offer; whether it started is the overlay's own.
    scene.hud.overlayAble = true;
    scene.hud.overlayStarted = hudOverlay.ready();
    scene.hud.overlayStatus = hudOverlayReason;
    return hudOverlayReason;
}

void D3D11Renderer::Impl::drawOverlayLayers(int layer, plat::gfx::D3d11RenderTargetView& target)
{
    if (!context)
        return;
    hudOverlay.drawLayer(*context, layer == 0 ? HudLayer::main : HudLayer::glow, target, hudDraw);
}

} // namespace qv
