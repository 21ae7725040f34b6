// The exhausts of the frame's models: the heat haze of hot jets, marched at half the
// screen's size into a field of offsets and applied to a copy of the picture, then the
// afterburners' flames added over it.
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/d3d11/model/d3d11_model_pass.h"
#include "render/model_pass/exhaust_placement.h"

#include <algorithm>

namespace qv {

using namespace plat::gfx;

namespace {

constexpr uint32_t kBoxVertices = 36;
// A jet is hot when its core is more than this many kelvin above the air.
constexpr float kHotKelvin = 5.0f;

} // namespace

bool D3D11ModelPass::copyPicture(const D3D11ModelFrame& frame)
{
    if (!frame.picture)
        return false;
    const D3d11Texture2DDesc& source = frame.picture->desc();
    if (!pictureCopy || pictureCopy->desc().width != source.width || pictureCopy->desc().height != source.height ||
        pictureCopy->desc().format != source.format) {
        pictureCopy.reset();
        pictureCopyView.reset();
        D3d11Texture2DDesc desc;
        desc.width = source.width;
        desc.height = source.height;
        desc.format = source.format;
        desc.bindFlags = kBindShaderResource;
        if (failed(device->createTexture2D(desc, nullptr, pictureCopy)) ||
            failed(device->createShaderResourceView(*pictureCopy, nullptr, pictureCopyView))) {
            pictureCopy.reset();
            pictureCopyView.reset();
            noteOnce("the device would not give the picture its copy");
            return false;
        }
    }
    context->setRenderTargets(0, nullptr, nullptr);
    if (source.sampleCount > 1)
        context->resolveSubresource(*pictureCopy, 0, *frame.picture, 0, source.format);
    else
        context->copyResource(*pictureCopy, *frame.picture);
    return true;
}

void D3D11ModelPass::bindExhaustState(const D3D11ModelFrame& frame)
{
    D3d11Buffer* block = objects.block(ModelBlock::exhaust);
    context->setConstantBuffers(ShaderStage::Vertex, kExhaustBlockSlot, 1, &block);
    context->setConstantBuffers(ShaderStage::Pixel, kExhaustBlockSlot, 1, &block);
    D3d11RenderTargetView* colour = frame.colour;
    context->setRenderTargets(1, &colour, nullptr);
    setViewport(frame);
    context->setRasterizerState(objects.rasterizers[size_t(ModelRasterizer::backCcw)].get());
    context->setDepthStencilState(objects.depths[size_t(ModelDepth::off)].get(), 0);
}

void D3D11ModelPass::drawExhaustBox(const ModelExhaustBlock& block, ModelProgram pixel, float selector)
{
    ModelExhaustBlock written = block;
    written.meHaze[2] = selector;
    uploadBlock(objects.block(ModelBlock::exhaust), &written, sizeof written);
    context->setInputLayout(nullptr);
    context->setTopology(D3d11Topology::TriangleList);
    setVertexProgram(ModelProgram::vsExhaust);
    setPixelProgram(pixel);
    context->draw(kBoxVertices, 0);
}

void D3D11ModelPass::drawExhausts(const D3D11ModelFrame& frame)
{
    if (frame.exhausts.empty() || !bindScreenDepth(frame))
        return;
    screenDepthByHaze = true;
    bindPassState();
    D3d11ShaderResourceView* depthView = screenDepth.shaderView.get();
    const auto hot = [](const ModelExhaustBlock& block) { return block.meGas[1] - block.meGas[0] > kHotKelvin; };
    const bool anyHot = std::any_of(frame.exhausts.begin(), frame.exhausts.end(), hot);
    if (frame.picture && frame.exhaustHazeAsked && anyHot) {
        const uint32_t width = (screenDepth.width + 1) / 2;
        const uint32_t height = (screenDepth.height + 1) / 2;
        if (!ensureTarget(width, height, DXGI_FORMAT_R16G16B16A16_FLOAT, hazeField)) {
            noteOnce("the device would not give the haze its field");
        } else {
            const float clear[4] = {0, 0, 0, 0};
            context->clearRenderTargetView(*hazeField.targetView, clear);
            bindExhaustState(frame);
            D3d11RenderTargetView* field = hazeField.targetView.get();
            context->setRenderTargets(1, &field, nullptr);
            const D3d11Viewport half{0, 0, float(screenDepth.width) * 0.5f, float(screenDepth.height) * 0.5f, 0, 1};
            const D3d11Rect rect{occlusionRect[0] / 2, occlusionRect[1] / 2, (occlusionRect[2] + 1) / 2,
                                 (occlusionRect[3] + 1) / 2};
            context->setViewports(1, &half);
            context->setScissorRects(1, &rect);
            context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 1, &depthView);
            context->setBlendState(objects.blends[size_t(ModelBlend::addAll)].get(), nullptr, 0xFFFFFFFF);
            for (const ModelExhaustBlock& block : frame.exhausts)
                if (hot(block))
                    drawExhaustBox(block, ModelProgram::psExhaustHaze, 1.0f);
            context->setRenderTargets(0, nullptr, nullptr);
            if (copyPicture(frame)) {
                D3d11RenderTargetView* colour = frame.colour;
                context->setRenderTargets(1, &colour, nullptr);
                setViewport(frame);
                D3d11ShaderResourceView* const reads[2] = {depthView, pictureCopyView.get()};
                context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 2, reads);
                D3d11ShaderResourceView* haze = hazeField.shaderView.get();
                context->setShaderResources(ShaderStage::Pixel, kHazeSlot, 1, &haze);
                context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
                drawFullScreen(ModelProgram::psExhaustHazeApply, ModelDepth::off, ModelProgram::vsModelFull);
                D3d11ShaderResourceView* const none[2] = {};
                context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 2, none);
                context->setShaderResources(ShaderStage::Pixel, kHazeSlot, 1, none);
            }
        }
    }
    bindExhaustState(frame);
    context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 1, &depthView);
    context->setBlendState(objects.blends[size_t(ModelBlend::add)].get(), nullptr, 0xFFFFFFFF);
    for (const ModelExhaustBlock& block : frame.exhausts)
        if (block.meFlame[1] > 0.0f)
            drawExhaustBox(block, ModelProgram::psExhaust, 0.0f);
    context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    D3d11ShaderResourceView* const none = nullptr;
    context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 1, &none);
    worldStatus.exhaustsDrawn = int32_t(frame.exhausts.size());
}

} // namespace qv
