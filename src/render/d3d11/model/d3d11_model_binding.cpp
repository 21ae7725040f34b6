// The small operations every step of the model pass uses: setting its programs, viewport,
// blocks, samplers and shared textures, and drawing one full-screen triangle.
#include "platform/gfx/d3d11_context.h"
#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/d3d11/model/d3d11_model_pass.h"

namespace qv {

using namespace plat::gfx;

namespace {

constexpr uint32_t kFirstBlockSlot = 4;
constexpr uint32_t kFirstSamplerSlot = 7;
constexpr uint32_t kShadowSamplerSlot = 3;
constexpr uint32_t kClampSamplerSlot = 4;
constexpr uint32_t kLampGridSlot = 57;

} // namespace

void D3D11ModelPass::setVertexProgram(ModelProgram program)
{
    noteProgramUse(objects.program(program));
    context->setShader(ShaderStage::Vertex, objects.program(program));
}

void D3D11ModelPass::setPixelProgram(ModelProgram program)
{
    noteProgramUse(objects.program(program));
    context->setShader(ShaderStage::Pixel, objects.program(program));
}

void D3D11ModelPass::setViewport(const D3D11ModelFrame& frame)
{
    const D3d11Viewport viewport{frame.viewport[0], frame.viewport[1], frame.viewport[2], frame.viewport[3], 0, 1};
    const D3d11Rect scissor{frame.scissor[0], frame.scissor[1], frame.scissor[2], frame.scissor[3]};
    context->setViewports(1, &viewport);
    context->setScissorRects(1, &scissor);
}

void D3D11ModelPass::bindPassState()
{
    D3d11Buffer* blocks[size_t(ModelBlock::count)];
    for (size_t i = 0; i < objects.blocks.size(); ++i)
        blocks[i] = objects.blocks[i].get();
    D3d11SamplerState* materials[kMaterialSamplers];
    for (size_t i = 0; i < kMaterialSamplers; ++i)
        materials[i] = objects.samplers[i].get();
    D3d11SamplerState* compare = objects.samplers[size_t(ModelSampler::shadowCompare)].get();
    D3d11SamplerState* clamp = objects.samplers[size_t(ModelSampler::linearClamp)].get();
    for (const ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Pixel}) {
        context->setConstantBuffers(stage, kFirstBlockSlot, uint32_t(ModelBlock::count), blocks);
        context->setSamplers(stage, kFirstSamplerSlot, kMaterialSamplers, materials);
        context->setSamplers(stage, kShadowSamplerSlot, 1, &compare);
        context->setSamplers(stage, kClampSamplerSlot, 1, &clamp);
    }
}

void D3D11ModelPass::bindSharedTextures()
{
    D3d11ShaderResourceView* const shared[4] = {objects.specularView.get(), dfgTarget.shaderView.get(),
                                                shTarget.shaderView.get(),
                                                shadowView ? shadowView.get() : objects.litShadowView.get()};
    context->setShaderResources(ShaderStage::Pixel, 103, 4, shared);
    D3d11ShaderResourceView* source = objects.sourceView.get();
    context->setShaderResources(ShaderStage::Pixel, 108, 1, &source);
    // No decal until a draw binds its own: read clear, and only where a draw's code asks.
    D3d11ShaderResourceView* noDecal = objects.clearView.get();
    context->setShaderResources(ShaderStage::Pixel, 109, 1, &noDecal);
    // The programs read the occlusion only once mfAo.w says it was made; until then white.
    D3d11ShaderResourceView* made = occlusionMade ? occlusion.shaderView.get() : objects.whiteView.get();
    context->setShaderResources(ShaderStage::Pixel, kOcclusionSlot, 1, &made);
    // The lamp grid's three arrays belong to Direct3D 12's pass; its words here say it is
    // not in use, and each reads one empty row.
    D3d11ShaderResourceView* const noGrid[3] = {objects.noMorphView.get(), objects.noMorphView.get(),
                                                objects.noMorphView.get()};
    context->setShaderResources(ShaderStage::Pixel, kLampGridSlot, 3, noGrid);
}

void D3D11ModelPass::drawFullScreen(ModelProgram pixel, ModelDepth depth, ModelProgram vertex)
{
    context->setInputLayout(nullptr);
    context->setTopology(D3d11Topology::TriangleList);
    context->setRasterizerState(objects.rasterizers[size_t(ModelRasterizer::noneCcw)].get());
    context->setDepthStencilState(objects.depths[size_t(depth)].get(), 0);
    setVertexProgram(vertex);
    if (pixel == kNoProgram)
        context->setShader(ShaderStage::Pixel, nullptr);
    else
        setPixelProgram(pixel);
    context->draw(3, 0);
}

void D3D11ModelPass::drawFarDepth(std::span<const SliceRect> rects, uint32_t side)
{
    // The viewport's depth range pins the triangle's depth to the far end.
    const D3d11Viewport far{0, 0, float(side), float(side), 1, 1};
    context->setViewports(1, &far);
    context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    for (const SliceRect& r : rects) {
        const D3d11Rect scissor{int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
        context->setScissorRects(1, &scissor);
        drawFullScreen(kNoProgram, ModelDepth::alwaysWrite, ModelProgram::vsModelFull);
    }
}

void D3D11ModelPass::drawFullScreenTo(D3d11RenderTargetView* target, uint32_t width, uint32_t height,
                                      ModelProgram pixel, const D3d11Rect* scissor)
{
    context->setRenderTargets(1, &target, nullptr);
    const D3d11Viewport viewport{0, 0, float(width), float(height), 0, 1};
    const D3d11Rect whole{0, 0, int32_t(width), int32_t(height)};
    context->setViewports(1, &viewport);
    context->setScissorRects(1, scissor ? scissor : &whole);
    context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    drawFullScreen(pixel, ModelDepth::off, ModelProgram::vsModelFull);
    context->setRenderTargets(0, nullptr, nullptr);
}

} // namespace qv
