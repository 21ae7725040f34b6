// The film's textures on the Direct3D 12 device: its planes and the game's kept pixels
// uploaded for each refresh that shows it.
#include "render/d3d12/frame/d3d12_movie_textures.h"

namespace qv {

namespace {

// Keeps the texture when it has the size and format; else hands it back to the device
// layer, whose pool holds it until the work recorded so far is done, and makes another.
bool keepMovieTexture(D3D12Gpu& gpu, D3D12Texture& texture, uint32_t width, uint32_t height, DXGI_FORMAT format)
{
    if (texture.resource && texture.width == width && texture.height == height && texture.format == format)
        return true;
    if (texture.resource)
        gpu.poolTexture(std::move(texture));
    texture = D3D12Texture();
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.shaderView = true;
    return width > 0 && height > 0 && gpu.createCommittedTexture(desc, texture, nullptr);
}

} // namespace

ScanOutPlan& D3D12MovieTextures::prepare(const MoviePlan& movie, int32_t offsetX, int32_t offsetY)
{
    prepareScanOut(state_, movie, offsetX, offsetY);
    return state_.plan;
}

bool D3D12MovieTextures::write(D3D12Gpu& gpu, ScanOutPlan& plan)
{
    for (size_t i = 0; i < planes_.size(); ++i) {
        const ScanOutPlane& plane = plan.planes[i];
        const DXGI_FORMAT format = plane.bytesPerSample == 2 ? DXGI_FORMAT_R16_UNORM : DXGI_FORMAT_R8_UNORM;
        const bool kept = plane.data && plane.stride > 0 &&
                          keepMovieTexture(gpu, planes_[i], plane.width, plane.height, format);
        if (!kept || !gpu.uploadTexels(planes_[i], plane.data, int32_t(plane.stride), 0, 0, plane.width, plane.height,
                                       plane.bytesPerSample, 0)) {
            if (!kept)
                planes_[i] = D3D12Texture();
            state_.held.reset();
            return false;
        }
    }
    // The game's pixels kept over the film, uploaded again only when they changed; a refused
    // texture leaves them out of this refresh.
    if (plan.overlay) {
        const KeptPixels& image = *plan.overlay;
        const bool kept = overlay_.resource && overlay_.width == image.width && overlay_.height == image.height;
        if (image.image.size() < size_t(image.width) * image.height ||
            !keepMovieTexture(gpu, overlay_, image.width, image.height, DXGI_FORMAT_B8G8R8A8_UNORM))
            plan.overlay = nullptr;
        else if ((!kept || plan.overlayChanged) &&
                 !gpu.uploadTexels(overlay_, image.image.data(), int32_t(image.width * 4), 0, 0, image.width,
                                   image.height, 4, 0))
            plan.overlay = nullptr;
    }
    return true;
}

void D3D12MovieTextures::release()
{
    planes_ = {};
    overlay_ = D3D12Texture();
    state_ = ScanOutState{};
}

} // namespace qv
