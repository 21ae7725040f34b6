// The offscreen output, made at the host's size and copied for read-backs.
#include "render/d3d11/device/d3d11_offscreen_output.h"

#include "render/d3d11/device/d3d11_target_texture.h"

namespace qv {

namespace gfx = plat::gfx;

bool D3D11OffscreenOutput::makeOutputTarget(gfx::D3d11Device* device, uint32_t width, uint32_t height)
{
    if (!device || width == 0 || height == 0)
        return false;
    if (texture_ && width_ == width && height_ == height)
        return true;
    copy_.reset();
    width_ = height_ = 0;
    if (!makeTargetTexture(device, width, height, DXGI_FORMAT_B8G8R8A8_UNORM, texture_, target_, &read_, 1))
        return false;
    gfx::D3d11Texture2DDesc desc = texture_->desc();
    desc.usage = gfx::D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = gfx::kCpuRead;
    // A refused staging copy only leaves the picture unreadable.
    if (gfx::failed(device->createTexture2D(desc, nullptr, copy_)))
        copy_.reset();
    width_ = width;
    height_ = height;
    return true;
}

void D3D11OffscreenOutput::release()
{
    texture_.reset();
    target_.reset();
    read_.reset();
    copy_.reset();
    width_ = height_ = 0;
}

void D3D11OffscreenOutput::takeCopy(gfx::D3d11Context& context)
{
    if (copy_ && texture_)
        context.copyResource(*copy_, *texture_);
}

} // namespace qv
