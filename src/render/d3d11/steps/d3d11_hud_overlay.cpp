// The backend's HUD overlay, made once when the frame building first asks for it, and what
// the HUD stage hears of it.
#include "render/d3d11/d3d11_impl.h"

namespace qv {

std::string D3D11Renderer::Impl::startHudOverlay()
{
    const std::string& reason = hud.start(device.get(), shaders);
    // This backend always has an overlay to offer; whether it started is the overlay's own.
    scene.hud.overlayAble = true;
    scene.hud.overlayStarted = hud.ready();
    scene.hud.overlayStatus = reason;
    return reason;
}

} // namespace qv
