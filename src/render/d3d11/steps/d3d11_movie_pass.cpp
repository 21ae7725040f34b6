// The movie pass of the scan-out: the film's Y, Cb and Cr planes written into dynamic
// textures and drawn into the picture's rectangle, the game's own pixels kept over the film
// drawn on top of it, and the HUD over both.
#include "render/d3d11/d3d11_impl.h"

#include "render/display/hud_canvas_layout.h"
#include "render/movie/movie_display.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

bool D3D11Renderer::Impl::keepMovieTexture(MovieTexture& texture, uint32_t width, uint32_t height, gfx::Format format)
{
    if (texture.texture && texture.width == width && texture.height == height && texture.format == format)
        return true;
    texture = MovieTexture{};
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
        texture = MovieTexture{};
        return false;
    }
    texture.width = width;
    texture.height = height;
    texture.format = format;
    return true;
}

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

bool D3D11Renderer::Impl::uploadMovieOverlay(const KeptPixels& image, bool force)
{
    const bool kept = movieOverlay.texture && movieOverlay.width == image.width && movieOverlay.height == image.height;
    if (image.image.size() < size_t(image.width) * image.height ||
        !keepMovieTexture(movieOverlay, image.width, image.height, DXGI_FORMAT_B8G8R8A8_UNORM))
        return false;
    if (kept && !force)
        return true;
    gfx::D3d11Mapped mapped;
    if (gfx::failed(context->map(*movieOverlay.texture, 0, gfx::D3d11MapKind::WriteDiscard, mapped))) {
        movieOverlay = MovieTexture{};
        return false;
    }
    copyRows(mapped, image.image.data(), ptrdiff_t(image.width) * 4, size_t(image.width) * 4, image.height);
    context->unmap(*movieOverlay.texture, 0);
    return true;
}

bool D3D11Renderer::Impl::drawMoviePicture(ScanOutPlan& plan)
{
    for (size_t i = 0; i < moviePlanes.size(); ++i) {
        const ScanOutPlane& plane = plan.planes[i];
        const gfx::Format format = plane.bytesPerSample == 2 ? DXGI_FORMAT_R16_UNORM : DXGI_FORMAT_R8_UNORM;
        MovieTexture& texture = moviePlanes[i];
        gfx::D3d11Mapped mapped;
        const bool written = plane.data && keepMovieTexture(texture, plane.width, plane.height, format) &&
                             gfx::succeeded(context->map(*texture.texture, 0, gfx::D3d11MapKind::WriteDiscard, mapped));
        if (!written) {
            texture = MovieTexture{};
            movieScanOut.held.reset();
            return false;
        }
        copyRows(mapped, plane.data, plane.stride, size_t(plane.width) * plane.bytesPerSample, plane.height);
        context->unmap(*texture.texture, 0);
    }
    if (plan.overlay && !uploadMovieOverlay(*plan.overlay, plan.overlayChanged))
        plan.overlay = nullptr;

    context->setInputLayout(nullptr);
    context->setTopology(gfx::D3d11Topology::TriangleList);
    context->setShader(gfx::ShaderStage::Vertex, programs[size_t(DeviceProgram::MovieVs)].get());
    gfx::D3d11SamplerState* sampler = linearSampler.get();
    context->setSamplers(gfx::ShaderStage::Pixel, 0, 1, &sampler);
    context->setDepthStencilState(depthOff.get(), 0);
    gfx::D3d11ShaderResourceView* inputs[4] = {moviePlanes[0].view.get(), moviePlanes[1].view.get(),
                                               moviePlanes[2].view.get(),
                                               plan.overlay ? movieOverlay.view.get() : nullptr};
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 4, inputs);
    gfx::D3d11Buffer* block = blocks[size_t(ConsoleBlock::Movie)].get();
    for (const ScanOutLayer& layer : plan.layers) {
        const bool overlay = layer.kind[0] != 0;
        if (overlay && !plan.overlay)
            continue;
        const gfx::D3d11Viewport viewport{layer.x, layer.y, layer.width, layer.height, 0.0f, 1.0f};
        context->setViewports(1, &viewport);
        context->setShader(gfx::ShaderStage::Pixel,
                           programs[size_t(overlay ? DeviceProgram::MovieOverlayPs : DeviceProgram::MoviePs)].get());
        context->setBlendState(layer.kind[1] != 0 ? movieOverlayBlend.get() : consoleBlend[0].get(), nullptr,
                               0xFFFFFFFFu);
        uploadBuffer(block, layer.values, sizeof layer.values);
        context->setConstantBuffers(gfx::ShaderStage::Pixel, kBlitBlock, 1, &block);
        context->draw(3, 0);
    }
    gfx::D3d11ShaderResourceView* none[4] = {};
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 4, none);
    context->setBlendState(consoleBlend[0].get(), nullptr, 0xFFFFFFFFu);
    ++moviePictures;
    return true;
}

bool D3D11Renderer::Impl::drawMovieScanOut(gfx::D3d11RenderTargetView& target, const gfx::D3d11Rect& region,
                                           uint32_t width, uint32_t height)
{
    // The console lends its capture for the frame; its recogniser counts the askings of a
    // replay about another area, so it is reached as the capture the texture cache hooks.
    showConsoleDisplay(scene.movies, const_cast<SceneCapture*>(frameCapture), frameGpu);
    const MoviePlan movie = scene.movies.planDisplay(region.right - region.left, region.bottom - region.top);
    const bool placed = hostPictureWidth >= 1 && hostPictureHeight >= 1;
    prepareScanOut(movieScanOut, movie, placed ? region.left : 0, placed ? region.top : 0);
    ScanOutPlan& plan = movieScanOut.plan;
    if (!plan.shown)
        return false;
    static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    context->clearRenderTargetView(target, kBlack);
    gfx::D3d11RenderTargetView* targets[1] = {&target};
    context->setRenderTargets(1, targets, nullptr);
    context->setScissorRects(1, &region);
    context->setRasterizerState(consoleRasterizer.get());
    if (!drawMoviePicture(plan))
        return false;
    pictureX = plan.pictureRect[0];
    pictureY = plan.pictureRect[1];
    pictureWidth = plan.pictureRect[2];
    pictureHeight = plan.pictureRect[3];
    drawHud(hudCanvasLayout(plan), target, width, height, true);
    return true;
}

} // namespace qv
