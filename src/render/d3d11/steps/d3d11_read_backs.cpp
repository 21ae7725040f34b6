// What the host reads back of the backend's pictures: the shown picture, the picture with
// the host's interface, and the smoke layer.
#include "render/d3d11/d3d11_impl.h"

#include "platform/gfx/format.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

float widenHalf(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0x1F) // infinity or NaN, its payload kept
        return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
    if (exponent != 0)
        return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
    // Zero, or a subnormal: mantissa × 2^-24, exact in a float.
    const float magnitude = float(mantissa) * 0x1p-24f;
    return sign ? -magnitude : magnitude;
}

} // namespace

bool D3D11Renderer::Impl::readBack(gfx::D3d11Texture2D& copy, uint32_t width, uint32_t height, int32_t x, int32_t y,
                                   std::vector<uint32_t>& pixels)
{
    // A copy still of an earlier size than the one asked for is not read past its end.
    const gfx::D3d11Texture2DDesc& desc = copy.desc();
    if (!context || x < 0 || y < 0 || uint64_t(x) + width > desc.width || uint64_t(y) + height > desc.height ||
        gfx::formatInfo(desc.format).blockBytes != 4)
        return false;
    gfx::D3d11Mapped mapped;
    if (gfx::failed(context->map(copy, 0, gfx::D3d11MapKind::Read, mapped)))
        return false;
    pixels.resize(size_t(width) * height);
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* source = mapped.data + size_t(row + uint32_t(y)) * mapped.rowPitch + size_t(x) * 4;
        std::memcpy(&pixels[size_t(row) * width], source, size_t(width) * 4);
    }
    context->unmap(copy, 0);
    for (uint32_t& pixel : pixels)
        pixel &= 0x00FFFFFFu;
    return true;
}

bool D3D11Renderer::Impl::readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    if (context)
        takePictureCopy();
    if (offscreen && offscreenOutput.copy() && offscreenOutput.width() != 0) {
        if (!readBack(*offscreenOutput.copy(), offscreenOutput.width(), offscreenOutput.height(), 0, 0, pixels))
            return false;
        width = offscreenOutput.width();
        height = offscreenOutput.height();
        return true;
    }
    const D3D11BackBuffer& back = chain.buffer();
    if (!back.copy)
        return false;
    int32_t x = 0, y = 0;
    int32_t w = int32_t(back.width), h = int32_t(back.height);
    if (hostWidth > 0 && hostHeight > 0 && pictureWidth > 0 && pictureHeight > 0) {
        auto crop = [](int32_t at, int32_t size, int32_t whole, int32_t& outAt, int32_t& outSize) {
            outAt = std::max(at, 0);
            outSize = at + size > whole ? whole - outAt : size + std::min(at, 0);
        };
        crop(pictureX, pictureWidth, int32_t(back.width), x, w);
        crop(pictureY, pictureHeight, int32_t(back.height), y, h);
        if (w <= 0 || h <= 0) {
            x = y = 0;
            w = int32_t(back.width);
            h = int32_t(back.height);
        }
    }
    if (!readBack(*back.copy, uint32_t(w), uint32_t(h), x, y, pixels))
        return false;
    width = uint32_t(w);
    height = uint32_t(h);
    return true;
}

bool D3D11Renderer::Impl::readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    if (context)
        takePictureCopy();
    const D3D11BackBuffer& back = chain.buffer();
    gfx::D3d11Texture2D* copy = hostUiDrawn && back.hostUiCopy ? back.hostUiCopy.get() : back.copy.get();
    if (!copy || !readBack(*copy, back.width, back.height, 0, 0, pixels))
        return false;
    width = back.width;
    height = back.height;
    return true;
}

bool D3D11Renderer::Impl::readLayer(const char* name, std::vector<uint32_t>& words, uint32_t& width, uint32_t& height)
{
    if (!name || !device || !context || std::strcmp(name, "smoke") != 0)
        return false;
    const D3D11ModelPass::Target& layer = modelPass.smokeLayer;
    if (!layer.texture || layer.width == 0 || layer.height == 0)
        return false;
    gfx::D3d11Texture2DDesc desc = layer.texture->desc();
    // The smoke accumulates in four half-float channels; a layer of another format is not
    // widened as if it were one.
    if (desc.format != DXGI_FORMAT_R16G16B16A16_FLOAT)
        return false;
    desc.usage = gfx::D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = gfx::kCpuRead;
    desc.miscFlags = 0;
    gfx::Ref<gfx::D3d11Texture2D> staging;
    if (gfx::failed(device->createTexture2D(desc, nullptr, staging)))
        return false;
    context->copyResource(*staging, *layer.texture);
    gfx::D3d11Mapped mapped;
    if (gfx::failed(context->map(*staging, 0, gfx::D3d11MapKind::Read, mapped)))
        return false;
    const size_t rowWords = size_t(desc.width) * 4;
    words.resize(rowWords * desc.height);
    for (uint32_t row = 0; row < desc.height; ++row) {
        const uint8_t* source = mapped.data + size_t(row) * mapped.rowPitch;
        for (size_t i = 0; i < rowWords; ++i) {
            uint16_t half = 0;
            std::memcpy(&half, source + i * 2, 2);
            words[size_t(row) * rowWords + i] = std::bit_cast<uint32_t>(widenHalf(half));
        }
    }
    context->unmap(*staging, 0);
    width = desc.width;
    height = desc.height;
    return true;
}

} // namespace qv
