// The movie pass of the scan-out: the film's Y, Cb and Cr planes, written into the film's
// textures, drawn into the picture's rectangle, the game's own pixels kept over the film
// drawn on top of it, and the HUD over both.
#include "render/d3d11/d3d11_impl.h"

#include "render/display/hud_canvas_layout.h"
#include "render/movie/movie_display.h"

#include <array>

namespace qv {

namespace gfx = plat::gfx;

bool D3D11Renderer::Impl::drawMoviePicture(ScanOutPlan& plan)
{
    if (!movie.write(device.get(), *context, plan))
        return false;

    context->setInputLayout(nullptr);
    context->setTopology(gfx::D3d11Topology::TriangleList);
    context->setShader(gfx::ShaderStage::Vertex, states.programs[size_t(DeviceProgram::MovieVs)].get());
    gfx::D3d11SamplerState* sampler = states.linearSampler.get();
    context->setSamplers(gfx::ShaderStage::Pixel, 0, 1, &sampler);
    context->setDepthStencilState(states.depthOff.get(), 0);
    std::array<gfx::D3d11ShaderResourceView*, 4> inputs = movie.views(plan.overlay != nullptr);
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 4, inputs.data());
    gfx::D3d11Buffer* block = states.blocks[size_t(ConsoleBlock::Movie)].get();
    for (const ScanOutLayer& layer : plan.layers) {
        const bool overlay = layer.kind[0] != 0;
        if (overlay && !plan.overlay)
            continue;
        const gfx::D3d11Viewport viewport{layer.x, layer.y, layer.width, layer.height, 0.0f, 1.0f};
        context->setViewports(1, &viewport);
        context->setShader(
            gfx::ShaderStage::Pixel,
            states.programs[size_t(overlay ? DeviceProgram::MovieOverlayPs : DeviceProgram::MoviePs)].get());
        context->setBlendState(layer.kind[1] != 0 ? states.movieOverlayBlend.get() : states.consoleBlend[0].get(),
                               nullptr, 0xFFFFFFFFu);
        uploadBuffer(block, layer.values, sizeof layer.values);
        context->setConstantBuffers(gfx::ShaderStage::Pixel, kBlitBlock, 1, &block);
        context->draw(3, 0);
    }
    gfx::D3d11ShaderResourceView* none[4] = {};
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 4, none);
    context->setBlendState(states.consoleBlend[0].get(), nullptr, 0xFFFFFFFFu);
    movie.countPicture();
    return true;
}

bool D3D11Renderer::Impl::drawMovieScanOut(gfx::D3d11RenderTargetView& target, const gfx::D3d11Rect& region,
                                           uint32_t width, uint32_t height)
{
    // The console lends its capture for the frame; its recogniser counts the askings of a
    // replay about another area, so it is reached as the capture the texture cache hooks.
    showConsoleDisplay(scene.movies, const_cast<SceneCapture*>(frameCapture), frameGpu);
    const MoviePlan film = scene.movies.planDisplay(region.right - region.left, region.bottom - region.top);
    const bool placed = hostPictureWidth >= 1 && hostPictureHeight >= 1;
    ScanOutPlan& plan = movie.prepare(film, placed ? region.left : 0, placed ? region.top : 0);
    if (!plan.shown)
        return false;
    static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    context->clearRenderTargetView(target, kBlack);
    gfx::D3d11RenderTargetView* targets[1] = {&target};
    context->setRenderTargets(1, targets, nullptr);
    context->setScissorRects(1, &region);
    context->setRasterizerState(states.consoleRasterizer.get());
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
