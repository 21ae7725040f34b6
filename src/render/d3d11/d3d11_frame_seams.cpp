// What the shared frame code asks of the backend. The scene step's textures and the stage's
// uploads are not made by this backend yet: it answers that it has none, and the frame
// builder draws without them.
#include "render/d3d11/d3d11_impl.h"

namespace qv {

const BackendTexture* D3D11Renderer::Impl::findTexture(const TextureKey&)
{
    return nullptr;
}

const BackendTexture* D3D11Renderer::Impl::findTextureById(uint32_t)
{
    return nullptr;
}

int D3D11Renderer::Impl::addImage(const uint32_t*, int, int)
{
    return 0;
}

int D3D11Renderer::Impl::textureHandle(const void*, unsigned)
{
    return 0;
}

void D3D11Renderer::Impl::checkStageReady() {}

void D3D11Renderer::Impl::uploadGround() {}

void D3D11Renderer::Impl::refreshGround(const GroundChange&) {}

} // namespace qv
