// The mirror's copies for feedback sprites and for copies redrawn at the internal scale.
#include "render/d3d11/device/d3d11_console_copies.h"

#include <algorithm>

namespace qv {

namespace gfx = plat::gfx;

namespace {

// A B8G8R8A8 texture the shaders read and copies fill, with its view; both released on
// failure.
bool makeMirrorCopyTexture(gfx::D3d11Device& device, uint32_t width, uint32_t height,
                           gfx::Ref<gfx::D3d11Texture2D>& texture, gfx::Ref<gfx::D3d11ShaderResourceView>& view)
{
    texture.reset();
    view.reset();
    gfx::D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.bindFlags = gfx::kBindShaderResource;
    if (gfx::failed(device.createTexture2D(desc, nullptr, texture)) ||
        gfx::failed(device.createShaderResourceView(*texture, nullptr, view))) {
        texture.reset();
        view.reset();
        return false;
    }
    return true;
}

} // namespace

gfx::D3d11ShaderResourceView* D3D11ConsoleCopies::keptRegion(const LedgerRect& rect, uint64_t frame) const
{
    return regionView_ && regionFrame_ == frame && regionRect_ == rect ? regionView_.get() : nullptr;
}

bool D3D11ConsoleCopies::fitRegion(gfx::D3d11Device& device, uint32_t width, uint32_t height)
{
    if (region_ && regionWidth_ == width && regionHeight_ == height)
        return true;
    regionWidth_ = regionHeight_ = 0;
    if (!makeMirrorCopyTexture(device, width, height, region_, regionView_))
        return false;
    regionWidth_ = width;
    regionHeight_ = height;
    return true;
}

gfx::D3d11ShaderResourceView* D3D11ConsoleCopies::copyRegion(gfx::D3d11Context& context, gfx::D3d11Texture2D& mirror,
                                                             const gfx::Box& box, const LedgerRect& rect,
                                                             uint64_t frame)
{
    context.copySubresourceRegion(*region_, 0, 0, 0, 0, mirror, 0, &box);
    regionFrame_ = frame;
    regionRect_ = rect;
    return regionView_.get();
}

bool D3D11ConsoleCopies::growReplay(gfx::D3d11Device& device, uint32_t width, uint32_t height)
{
    if (replay_ && replayWidth_ >= width && replayHeight_ >= height)
        return true;
    const uint32_t grownWidth = std::max(replayWidth_, width), grownHeight = std::max(replayHeight_, height);
    replayWidth_ = replayHeight_ = 0;
    if (!makeMirrorCopyTexture(device, grownWidth, grownHeight, replay_, replayView_))
        return false;
    replayWidth_ = grownWidth;
    replayHeight_ = grownHeight;
    return true;
}

void D3D11ConsoleCopies::copyToReplay(gfx::D3d11Context& context, gfx::D3d11Texture2D& mirror, uint32_t x, uint32_t y,
                                      const gfx::Box& box)
{
    context.copySubresourceRegion(*replay_, 0, x, y, 0, mirror, 0, &box);
}

} // namespace qv
