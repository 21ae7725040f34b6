#include "render/d3d11/device/float4_texture.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/format.h"
#include "render/d3d11/device/d3d11_dump_sink.h"

#include <cstring>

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

bool readBackFloat4Texture(gfx::D3d11Device& device, gfx::D3d11Context& context, gfx::D3d11Texture2D* texture,
                           std::vector<float>& floats)
{
    if (!texture || gfx::formatInfo(texture->desc().format).blockBytes != 16)
        return false;
    const gfx::D3d11Texture2DDesc desc = stagingDesc(texture->desc());
    gfx::Ref<gfx::D3d11Texture2D> staging;
    if (gfx::failed(device.createTexture2D(desc, nullptr, staging)))
        return false;
    context.copyResource(*staging, *texture);
    gfx::D3d11Mapped mapped;
    if (gfx::failed(context.map(*staging, 0, gfx::D3d11MapKind::Read, mapped)))
        return false;
    const size_t row = size_t(desc.width) * 4;
    floats.resize(row * desc.height);
    for (uint32_t y = 0; y < desc.height; ++y)
        std::memcpy(floats.data() + y * row, mapped.data + size_t(y) * mapped.rowPitch, row * sizeof(float));
    context.unmap(*staging, 0);
    return true;
}

} // namespace qv
