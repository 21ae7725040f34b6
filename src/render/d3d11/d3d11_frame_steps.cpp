// Steps of the frame whose work is not done by this backend yet: the scene step, the console texture cache's work and
// the frame drawing. Each does what the road of the frame needs of it, so the frame is counted, scanned out and
// presented.
#include "render/d3d11/d3d11_impl.h"

#include "render/frame_input.h"

namespace qv {

// The frame built is the empty one: it draws no world and nothing else.
int D3D11Renderer::Impl::takeScene(const FrameInput& input)
{
    if (!input.capture && !input.movie)
        return 0;
    worldRect = {};
    framePending = true;
    ++framesBuilt;
    return input.gpu && !input.movie ? 3 : 2;
}

// With no console textures made, there is nothing to make or let go of.
void D3D11Renderer::Impl::updateTextureCache() {}

// The empty frame draws nothing; its picture is the back buffer's clear.
void D3D11Renderer::Impl::drawFrame() {}

// Without the frame composition no frame is marked.
bool D3D11Renderer::Impl::markedForBloom() const
{
    return false;
}

} // namespace qv
