// The HUD's shapes drawn one layer at a time: the state every shape shares, then each
// batch of the layer inside its clip and the canvas.
#include "render/hud/d3d11_hud_renderer.h"

#include <algorithm>

namespace qv {

using namespace plat::gfx;

bool D3D11HudRenderer::bindShapes(D3d11Context& context, const HudGeometry& geometry, uint32_t width, uint32_t height)
{
    if (!ready_ || !uploadVertices(context, geometry))
        return false;
    const D3d11Viewport viewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    context.setViewports(1, &viewport);
    context.setRasterizerState(rasterizer_.get());
    context.setDepthStencilState(depthOff_.get(), 0);
    context.setInputLayout(layout_.get());
    context.setTopology(D3d11Topology::TriangleList);
    D3d11Buffer* buffer = vertices_.get();
    const uint32_t stride = vertexBytes;
    const uint32_t offset = 0;
    context.setVertexBuffers(0, 1, &buffer, &stride, &offset);
    context.setShader(ShaderStage::Vertex, vertexProgram_.get());
    D3d11SamplerState* samplers[2] = {linear_.get(), point_.get()};
    context.setSamplers(ShaderStage::Pixel, 0, 2, samplers);
    return true;
}

void D3D11HudRenderer::drawOverlayLayers(D3d11Context& context, HudLayer layer, D3d11RenderTargetView& target,
                                         const HudGeometry& geometry, uint32_t width, uint32_t height,
                                         HudLayerCounts& counts)
{
    if (!ready_)
        return;
    const bool main = layer == HudLayer::main;
    D3d11RenderTargetView* targets[2] = {&target, light_.target.get()};
    context.setRenderTargets(main ? 2 : 1, targets, nullptr);
    context.setShader(ShaderStage::Pixel, main ? overlayProgram_.get() : glowProgram_.get());
    context.setRasterizerState(main ? rasterizer_.get() : glowRasterizer_.get());
    for (const HudBatch& batch : geometry.batches) {
        if (!main && (!batch.glow || hudBatchKind(batch) == HudBatchKind::light))
            continue;
        // A shape without an image samples the blank texel: an image of one texel.
        Ref<D3d11ShaderResourceView> image;
        uint32_t imageWidth = 1;
        uint32_t imageHeight = 1;
        if (batch.image && !imageTexture(batch.imageRef, image, imageWidth, imageHeight)) {
            if (main)
                ++counts.missingImages;
            continue;
        }
        D3d11Rect scissor;
        if (!hudScissor(batch, geometry, width, height, scissor))
            continue;
        bindBatch(context, batch, layer, hudOverlayBlock(batch, width, height, imageWidth, imageHeight), image.get());
        context.setScissorRects(1, &scissor);
        context.draw(batch.vertexCount, batch.firstVertex);
        ++counts.batches;
        counts.triangles += batch.vertexCount / 3;
    }
}

} // namespace qv
