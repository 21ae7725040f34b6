#include "render/d3d11/float4_texture.h"

namespace qv {

namespace gfx = plat::gfx;

bool makeFloat4Texture(gfx::D3d11Device& device, const std::array<float, 16>& data,
                       gfx::Ref<gfx::D3d11ShaderResourceView>& view)
{
    gfx::D3d11Texture2DDesc desc;
    desc.width = 4;
    desc.height = 1;
    desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    desc.usage = gfx::D3d11Usage::Immutable;
    desc.bindFlags = gfx::kBindShaderResource;
    gfx::D3d11InitialData initial;
    initial.data = data.data();
    initial.rowPitch = sizeof data;
    gfx::Ref<gfx::D3d11Texture2D> texture;
    if (gfx::failed(device.createTexture2D(desc, &initial, texture)))
        return false;
    view.reset();
    return !gfx::failed(device.createShaderResourceView(*texture, nullptr, view));
}

} // namespace qv
