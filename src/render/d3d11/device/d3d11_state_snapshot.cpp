#include "render/d3d11/device/d3d11_state_snapshot.h"

namespace qv {

using namespace plat::gfx;

D3D11StateSnapshot::D3D11StateSnapshot(D3d11Context& context) : context_(context)
{
    const D3d11BoundState& bound = context.bound();
    targets_ = bound.renderTargets;
    depth_ = bound.depthStencil;
    viewports_ = bound.viewports;
    scissors_ = bound.scissors;
    rasterizer_ = bound.rasterizer;
    blend_ = bound.blend;
    blendFactor_ = bound.blendFactor;
    sampleMask_ = bound.sampleMask;
    depthState_ = bound.depthStencilState;
    stencilReference_ = bound.stencilReference;
    inputLayout_ = bound.inputLayout;
    topology_ = bound.topology;
    vertexProgram_ = context.shader(ShaderStage::Vertex);
    pixelProgram_ = context.shader(ShaderStage::Pixel);
    pixelView_ = context.shaderResource(ShaderStage::Pixel, 0);
    pixelSampler_ = context.sampler(ShaderStage::Pixel, 0);
    pixelConstants_ = context.constantBuffer(ShaderStage::Pixel, 0);
}

D3D11StateSnapshot::~D3D11StateSnapshot()
{
    uint32_t targetCount = 0;
    std::array<D3d11RenderTargetView*, kTargetSlots> targets{};
    for (uint32_t i = 0; i < kTargetSlots; ++i) {
        targets[i] = targets_[i].get();
        if (targets[i])
            targetCount = i + 1;
    }
    context_.setRenderTargets(targetCount, targets.data(), depth_.get());
    context_.setViewports(uint32_t(viewports_.size()), viewports_.data());
    context_.setScissorRects(uint32_t(scissors_.size()), scissors_.data());
    context_.setRasterizerState(rasterizer_.get());
    context_.setBlendState(blend_.get(), blendFactor_.data(), sampleMask_);
    context_.setDepthStencilState(depthState_.get(), stencilReference_);
    context_.setInputLayout(inputLayout_.get());
    context_.setTopology(topology_);
    context_.setShader(ShaderStage::Vertex, vertexProgram_.get());
    context_.setShader(ShaderStage::Pixel, pixelProgram_.get());
    D3d11ShaderResourceView* view = pixelView_.get();
    context_.setShaderResources(ShaderStage::Pixel, 0, 1, &view);
    D3d11SamplerState* sampler = pixelSampler_.get();
    context_.setSamplers(ShaderStage::Pixel, 0, 1, &sampler);
    D3d11Buffer* constants = pixelConstants_.get();
    context_.setConstantBuffers(ShaderStage::Pixel, 0, 1, &constants);
}

} // namespace qv
