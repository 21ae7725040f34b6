#pragma once
// The advanced sun's work at the start of the Direct3D 11 backend's final pass: it decides
// whether the frame's composite adds the sun's light, fills the post block and draws the
// shafts and the bloom chain the composite reads.

#include "platform/gfx/d3d11_objects.h"
#include "render/d3d11/d3d11_renderer.h"

#include <cstdint>

namespace qv {

// True when the final composite is to use the post program with this frame's bloom and
// shafts (kept in the backend's sun show record); false, drawing nothing, when the sun is
// not advanced, the display is 24-bit, no stage has anything to add (counted), or the
// layer is neither collected this frame nor a held picture, or its planes cannot be made.
bool applySunShow(D3D11Renderer::Impl& backend);

// The final composite into the output rectangle (x, y, width, height) of the target (the
// post block's origin at its corner), after applySunShow answered true; false when it
// cannot draw.
bool drawSunComposite(D3D11Renderer::Impl& backend, plat::gfx::D3d11RenderTargetView& target, int32_t x, int32_t y,
                      uint32_t width, uint32_t height);

} // namespace qv
