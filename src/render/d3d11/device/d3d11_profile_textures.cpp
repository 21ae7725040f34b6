// The sprite-profile textures the frame builder hands out as handles: a fitted profile's
// rings (and outlines) as a float table, made the first time its address is asked for in
// a form, and bound back by handle when a batch is drawn.
#include "render/d3d11/device/d3d11_profile_textures.h"

#include "render/sun/sun_sprite_table.h"

namespace qv {

namespace gfx = plat::gfx;

gfx::D3d11ShaderResourceView* D3D11ProfileTextures::profileTexture(gfx::D3d11Device* device,
                                                                   const SpriteProfile* profile, bool premultiplied)
{
    auto& textures = textures_[premultiplied ? 1 : 0];
    if (auto found = textures.find(profile); found != textures.end())
        return found->second.get();
    gfx::Ref<gfx::D3d11ShaderResourceView>& view = textures[profile];
    if (!profile || !device)
        return nullptr;
    std::vector<Float4> rows;
    const size_t count = packSunSpriteTable(sunSpriteFitOf(*profile), premultiplied, rows);
    gfx::D3d11Texture2DDesc desc;
    desc.width = SunSpriteFit::levelCount;
    desc.height = uint32_t(count);
    desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    desc.usage = gfx::D3d11Usage::Immutable;
    desc.bindFlags = gfx::kBindShaderResource;
    gfx::D3d11InitialData initial;
    initial.data = rows.data();
    initial.rowPitch = SunSpriteFit::levelCount * sizeof(Float4);
    gfx::Ref<gfx::D3d11Texture2D> texture;
    if (gfx::failed(device->createTexture2D(desc, &initial, texture)) ||
        gfx::failed(device->createShaderResourceView(*texture, nullptr, view)))
        view.reset();
    return view.get();
}

int D3D11ProfileTextures::handle(gfx::D3d11Device* device, const SpriteProfile* profile, bool premultiplied)
{
    gfx::D3d11ShaderResourceView* view = profileTexture(device, profile, premultiplied);
    if (!view)
        return 0;
    if (auto known = handleOf_.find(view); known != handleOf_.end())
        return known->second;
    handles_.push_back(gfx::Ref<gfx::D3d11ShaderResourceView>::share(view));
    const int handle = int(handles_.size());
    handleOf_.emplace(view, handle);
    return handle;
}

gfx::D3d11ShaderResourceView* D3D11ProfileTextures::texture(uint64_t handle) const
{
    return handle == 0 || handle > handles_.size() ? nullptr : handles_[size_t(handle - 1)].get();
}

} // namespace qv
