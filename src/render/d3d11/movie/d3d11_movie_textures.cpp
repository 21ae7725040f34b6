// The film's textures on the Direct3D 11 device: the planes and the overlay kept at their
// size and format, written through a discarding map each refresh they change.
#include "render/d3d11/movie/d3d11_movie_textures.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

// Copies rows of `rowBytes` from a source of the given pitch into a mapped texture.
void copyRows(const gfx::D3d11Mapped& mapped, const void* source, ptrdiff_t pitch, size_t rowBytes, uint32_t rows)
{
    const size_t bytes = std::min<size_t>(rowBytes, mapped.rowPitch);
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(mapped.data + size_t(y) * mapped.rowPitch,
                    static_cast<const uint8_t*>(source) + ptrdiff_t(y) * pitch, bytes);
}

} // namespace

ScanOutPlan& D3D11MovieTextures::prepare(const MoviePlan& movie, int32_t offsetX, int32_t offsetY)
{
    prepareScanOut(state_, movie, offsetX, offsetY);
    return state_.plan;
}

bool D3D11MovieTextures::keep(gfx::D3d11Device* device, Texture& texture, uint32_t width, uint32_t height,
                              gfx::Format format)
{
    if (texture.texture && texture.width == width && texture.height == height && texture.format == format)
        return true;
    texture = Texture{};
    if (!device || width == 0 || height == 0)
        return false;
    gfx::D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.usage = gfx::D3d11Usage::Dynamic;
    desc.bindFlags = gfx::kBindShaderResource;
    desc.cpuAccess = gfx::kCpuWrite;
    if (gfx::failed(device->createTexture2D(desc, nullptr, texture.texture)) ||
        gfx::failed(device->createShaderResourceView(*texture.texture, nullptr, texture.view))) {
        texture = Texture{};
        return false;
    }
    texture.width = width;
    texture.height = height;
    texture.format = format;
    return true;
}

bool D3D11MovieTextures::uploadMovieOverlay(gfx::D3d11Device* device, gfx::D3d11Context& context,
                                            const KeptPixels& image, bool force)
{
    const bool kept = overlay_.texture && overlay_.width == image.width && overlay_.height == image.height;
    if (image.image.size() < size_t(image.width) * image.height ||
        !keep(device, overlay_, image.width, image.height, DXGI_FORMAT_B8G8R8A8_UNORM))
        return false;
    if (kept && !force)
        return true;
    gfx::D3d11Mapped mapped;
    if (gfx::failed(context.map(*overlay_.texture, 0, gfx::D3d11MapKind::WriteDiscard, mapped))) {
        overlay_ = Texture{};
        return false;
    }
    copyRows(mapped, image.image.data(), ptrdiff_t(image.width) * 4, size_t(image.width) * 4, image.height);
    context.unmap(*overlay_.texture, 0);
    return true;
}

bool D3D11MovieTextures::write(gfx::D3d11Device* device, gfx::D3d11Context& context, ScanOutPlan& plan)
{
    for (size_t i = 0; i < planes_.size(); ++i) {
        const ScanOutPlane& plane = plan.planes[i];
        const gfx::Format format = plane.bytesPerSample == 2 ? DXGI_FORMAT_R16_UNORM : DXGI_FORMAT_R8_UNORM;
        Texture& texture = planes_[i];
        gfx::D3d11Mapped mapped;
        const bool written = plane.data && keep(device, texture, plane.width, plane.height, format) &&
                             gfx::succeeded(context.map(*texture.texture, 0, gfx::D3d11MapKind::WriteDiscard, mapped));
        if (!written) {
            texture = Texture{};
            state_.held.reset();
            return false;
        }
        copyRows(mapped, plane.data, plane.stride, size_t(plane.width) * plane.bytesPerSample, plane.height);
        context.unmap(*texture.texture, 0);
    }
    if (plan.overlay && !uploadMovieOverlay(device, context, *plan.overlay, plan.overlayChanged))
        plan.overlay = nullptr;
    return true;
}

std::array<gfx::D3d11ShaderResourceView*, 4> D3D11MovieTextures::views(bool overlay) const
{
    return {planes_[0].view.get(), planes_[1].view.get(), planes_[2].view.get(),
            overlay ? overlay_.view.get() : nullptr};
}

} // namespace qv
