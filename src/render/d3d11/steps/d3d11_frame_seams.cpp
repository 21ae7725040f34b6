// What the shared frame code asks of the backend: the console textures of the cache by key
// or by draw, the frame's own images, and texture handles. The stage's readiness and uploads
// are the world's (d3d11_ground_upload).
#include "render/d3d11/d3d11_impl.h"

#include "render/pictures/bgra_texture.h"

namespace qv {

namespace {

// The record the builder reads of a cached texture, from its entry, stamped as used.
template <typename Entry>
const BackendTexture* handOut(Entry& entry, uint64_t frame)
{
    entry.lastUsed = frame;
    BackendTexture& seen = entry.texture.seen;
    seen.width = entry.width;
    seen.height = entry.height;
    seen.scale = float(entry.scale);
    seen.view = entry.texture.view.get();
    seen.originX = int32_t(entry.x);
    seen.originY = int32_t(entry.y);
    seen.plainTexels = entry.texture.kinds.plain ? 1 : 0;
    seen.semiTexels = entry.texture.kinds.semi ? 1 : 0;
    return &seen;
}

} // namespace

const BackendTexture* D3D11Renderer::Impl::findTexture(const ReplacementKey& key)
{
    const auto found = textureCache.byKey.find(key);
    return found == textureCache.byKey.end() ? nullptr : handOut(found->second, frameCounter);
}

const BackendTexture* D3D11Renderer::Impl::findTextureById(uint32_t id)
{
    const auto& ids = textureCache.drawIds[1];
    const auto named = ids.find(id);
    if (named == ids.end())
        return nullptr;
    const auto found = textureCache.byContent.find(named->second);
    return found == textureCache.byContent.end() ? nullptr : handOut(found->second, frameCounter);
}

int D3D11Renderer::Impl::addImage(const uint32_t* pixels, int width, int height)
{
    if (!device || !pixels || width < 1 || height < 1)
        return 0;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> image = createBgraTexture(*device, pixels, width, height);
    if (!image)
        return 0;
    return consoleDraw.addImage(std::move(image));
}

int D3D11Renderer::Impl::textureHandle(const void* source, unsigned kind)
{
    return profileTextures.handle(device.get(), static_cast<const SpriteProfile*>(source), kind != 0);
}

} // namespace qv
