// The render targets the backend draws into, made with their views.
#include "render/d3d11/device/d3d11_target_texture.h"

namespace qv {

namespace gfx = plat::gfx;

bool makeTargetTexture(gfx::D3d11Device* device, uint32_t width, uint32_t height, gfx::Format format,
                       gfx::Ref<gfx::D3d11Texture2D>& texture, gfx::Ref<gfx::D3d11RenderTargetView>& target,
                       gfx::Ref<gfx::D3d11ShaderResourceView>* read, uint32_t samples)
{
    texture.reset();
    target.reset();
    if (read)
        read->reset();
    if (!device)
        return false;
    gfx::D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.sampleCount = samples;
    desc.bindFlags = gfx::kBindRenderTarget | (read ? gfx::kBindShaderResource : 0u);
    return !gfx::failed(device->createTexture2D(desc, nullptr, texture)) &&
           !gfx::failed(device->createRenderTargetView(*texture, nullptr, target)) &&
           (!read || !gfx::failed(device->createShaderResourceView(*texture, nullptr, *read)));
}

} // namespace qv
