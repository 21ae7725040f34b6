// The window's picture composed from the frame's: the VRAM mirror or the picture slot the
// display shows, scaled into the back buffer (or the host's offscreen output) through the
// sun's post composite or the plain scan-out program, the recreated HUD over it, a copy
// for read-backs taken when one asks, and the host's interface last.
#include "render/d3d11/d3d11_impl.h"

#include "render/display/display_plan.h"
#include "render/display/hud_canvas_layout.h"

#include <algorithm>

namespace qv {

namespace gfx = plat::gfx;

gfx::D3d11SamplerState* D3D11Renderer::Impl::outputSampler(uint32_t outputWidth, uint32_t outputHeight) const
{
    switch (options.outputFilter) {
    case OutputFilter::nearest: return states.pointSampler.get();
    case OutputFilter::linear: return states.linearSampler.get();
    case OutputFilter::automatic: break;
    }
    const uint32_t scale = std::max(options.internalScale, 1u);
    const uint32_t across = scale * uint32_t(std::max(displayWidth, 1));
    const uint32_t down = scale * uint32_t(std::max(displayHeight, 1));
    const bool whole = outputWidth % across == 0 && outputHeight % down == 0;
    return whole ? states.pointSampler.get() : states.linearSampler.get();
}

void D3D11Renderer::Impl::keepPictureCopy(bool toOffscreen)
{
    // The composed picture stays in its target until the next scan-out, so it is copied
    // when a read-back asks for it; the host's interface drawn over the back buffer next
    // takes it away, so under that it is copied now.
    pictureCopyOwed = toOffscreen ? PictureCopy::offscreen : PictureCopy::backBuffer;
    if (!toOffscreen && drawHostUi)
        takePictureCopy();
}

void D3D11Renderer::Impl::takePictureCopy()
{
    const PictureCopy owed = pictureCopyOwed;
    pictureCopyOwed = PictureCopy::none;
    if (owed == PictureCopy::offscreen)
        offscreenOutput.takeCopy(*context);
    else if (owed == PictureCopy::backBuffer)
        chain.copyPicture(*context);
}

void D3D11Renderer::Impl::scanOut()
{
    resolveMsaa();
    if (!chain.buffer().view)
        return;
    static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The last frame's picture is drawn over from here: a copy not taken of it is not owed.
    pictureCopyOwed = PictureCopy::none;
    gpuTiming.beginSpan(GpuTiming::Span::Composite);
    // The sun's chain draws the bloom and shafts the post composite reads.
    const bool post = applySunShow();
    const bool toOffscreen = offscreen && hostWidth > 0 && hostHeight > 0 &&
                             offscreenOutput.makeOutputTarget(device.get(), uint32_t(hostWidth), uint32_t(hostHeight));
    gfx::D3d11RenderTargetView* target = toOffscreen ? offscreenOutput.target() : chain.buffer().view.get();
    const uint32_t width = toOffscreen ? offscreenOutput.width() : chain.buffer().width;
    const uint32_t height = toOffscreen ? offscreenOutput.height() : chain.buffer().height;
    int32_t regionX = 0, regionY = 0, regionWidth = int32_t(width), regionHeight = int32_t(height);
    if (!toOffscreen && hostPictureWidth >= 1 && hostPictureHeight >= 1) {
        regionX = hostPictureX;
        regionY = hostPictureY;
        regionWidth = hostPictureWidth;
        regionHeight = hostPictureHeight;
    }
    context->setRenderTargets(1, &target, nullptr);
    const gfx::D3d11Rect region{regionX, regionY, regionX + regionWidth, regionY + regionHeight};
    if (!toOffscreen && drawMovieScanOut(*target, region, width, height)) {
        keepPictureCopy(false);
        gpuTiming.endSpan(GpuTiming::Span::Composite);
        drawHostInterface(false);
        return;
    }

    const uint32_t scale = std::max(options.internalScale, 1u);
    uint32_t shownHeight = uint32_t(std::max(displayHeight, 1));
    if (!displayColour24) {
        if (displayInterlaced && shownHeight > 256 && !options.internalScaleAuto)
            shownHeight /= 2;
        shownHeight *= scale;
    }
    DisplayRequest request;
    request.display = displayRect();
    request.windowWidth = regionWidth;
    request.windowHeight = regionHeight;
    request.offsetX = regionX;
    request.offsetY = regionY;
    request.freeFit = toOffscreen;
    request.pictureHeight = shownHeight;
    const DisplayPlan plan = scene.pictures.planDisplay(request);
    const DisplayFit::Rect& out = plan.chosen;
    // Where the picture lies in the output, which read-backs crop to.
    pictureX = out.x;
    pictureY = out.y;
    pictureWidth = out.width;
    pictureHeight = out.height;

    gfx::D3d11ShaderResourceView* picture = planes.made().mirrorRead.get();
    if (plan.slot == 0 || plan.slot == 1) {
        gfx::D3d11ShaderResourceView* slot = pictureTargets.slot(size_t(plan.slot)).colourRead.get();
        picture = slot ? slot : picture;
    }
    // The plain scan-out writes every pixel of the picture's rectangle inside the region:
    // the target is cleared only where that leaves some of it.
    const bool drawn = picture && out.width > 0 && out.height > 0;
    const bool covers = drawn && !post && regionX <= 0 && regionY <= 0 && regionX + regionWidth >= int32_t(width) &&
                        regionY + regionHeight >= int32_t(height) && out.x <= 0 && out.y <= 0 &&
                        out.x + out.width >= int32_t(width) && out.y + out.height >= int32_t(height);
    if (!covers)
        context->clearRenderTargetView(*target, kBlack);
    if (drawn) {
        const bool composed = post &&
                              drawSunComposite(*target, out.x, out.y, uint32_t(out.width), uint32_t(out.height));
        if (!composed)
            drawPlainPicture(*target, plan, picture, region);
        if (drawDepthView(out, plan.slot == 0 || plan.slot == 1))
            context->setRenderTargets(1, &target, nullptr);
        drawHud(hudCanvasLayout(plan, uint32_t(std::max(displayHeight, 1))), *target, width, height, false);
    }
    keepPictureCopy(toOffscreen);
    gpuTiming.endSpan(GpuTiming::Span::Composite);
    drawHostInterface(toOffscreen);
}

void D3D11Renderer::Impl::drawPlainPicture(gfx::D3d11RenderTargetView& target, const DisplayPlan& plan,
                                           gfx::D3d11ShaderResourceView* picture, const gfx::D3d11Rect& region)
{
    const DisplayFit::Rect& out = plan.chosen;
    gfx::D3d11RenderTargetView* targets[1] = {&target};
    context->setRenderTargets(1, targets, nullptr);
    context->setScissorRects(1, &region);
    const gfx::D3d11Viewport viewport{float(out.x), float(out.y), float(out.width), float(out.height), 0.0f, 1.0f};
    context->setViewports(1, &viewport);
    context->setInputLayout(nullptr);
    context->setTopology(gfx::D3d11Topology::TriangleList);
    context->setRasterizerState(states.consoleRasterizer.get());
    context->setShader(
        gfx::ShaderStage::Vertex,
        states.programs[size_t(displayColour24 ? DeviceProgram::BlitVs : DeviceProgram::OutputVs)].get());
    context->setShader(
        gfx::ShaderStage::Pixel,
        states.programs[size_t(displayColour24 ? DeviceProgram::Blit24Ps : DeviceProgram::OutputPs)].get());
    const std::array<float, 4> blit = {plan.source[0], plan.source[1], plan.source[2], plan.source[3]};
    uploadBuffer(states.blocks[size_t(ConsoleBlock::Blit)].get(), blit.data(), sizeof blit);
    gfx::D3d11Buffer* block = states.blocks[size_t(ConsoleBlock::Blit)].get();
    for (const gfx::ShaderStage stage : {gfx::ShaderStage::Vertex, gfx::ShaderStage::Pixel})
        context->setConstantBuffers(stage, kBlitBlock, 1, &block);
    gfx::D3d11SamplerState* samplers[2] = {states.pointSampler.get(),
                                           outputSampler(uint32_t(out.width), uint32_t(out.height))};
    context->setSamplers(gfx::ShaderStage::Pixel, 0, 2, samplers);
    gfx::D3d11ShaderResourceView* inputs[2] = {picture, rawPlaneView.get()};
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 2, inputs);
    context->setBlendState(states.consoleBlend[0].get(), nullptr, 0xFFFFFFFFu);
    context->setDepthStencilState(states.depthOff.get(), 0);
    context->draw(3, 0);
    gfx::D3d11ShaderResourceView* none[2] = {};
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 2, none);
}

} // namespace qv
