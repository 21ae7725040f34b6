#include "render/pictures/bgra_texture.h"

namespace qv {

plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> createBgraTexture(plat::gfx::D3d11Device& device,
                                                                     const uint32_t* pixels, int width, int height)
{
    using namespace plat::gfx;
    Ref<D3d11ShaderResourceView> view;
    if (width <= 0 || height <= 0 || !pixels)
        return view;
    D3d11Texture2DDesc desc;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.usage = D3d11Usage::Immutable;
    desc.bindFlags = kBindShaderResource;
    const D3d11InitialData initial{pixels, 4 * uint32_t(width), 0};
    Ref<D3d11Texture2D> texture;
    if (failed(device.createTexture2D(desc, &initial, texture)))
        return view;
    if (failed(device.createShaderResourceView(*texture, nullptr, view)))
        view = {};
    return view;
}

} // namespace qv
