#pragma once
// What a helper pass changes of a Direct3D 11 context, taken before it runs and put back
// after, so the caller's bindings survive it.

#include "platform/gfx/d3d11_context.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class D3D11StateSnapshot {
public:
    // Captures the context's state, holding a reference to every object bound.
    explicit D3D11StateSnapshot(plat::gfx::D3d11Context& context);
    // Restores what was captured and lets the references go.
    ~D3D11StateSnapshot();
    D3D11StateSnapshot(const D3D11StateSnapshot&) = delete;
    D3D11StateSnapshot& operator=(const D3D11StateSnapshot&) = delete;

private:
    plat::gfx::D3d11Context& context_;
    std::array<plat::gfx::Ref<plat::gfx::D3d11RenderTargetView>, plat::gfx::kTargetSlots> targets_;
    plat::gfx::Ref<plat::gfx::D3d11DepthStencilView> depth_;
    std::vector<plat::gfx::D3d11Viewport> viewports_;
    std::vector<plat::gfx::D3d11Rect> scissors_;
    plat::gfx::Ref<plat::gfx::D3d11RasterizerState> rasterizer_;
    plat::gfx::Ref<plat::gfx::D3d11BlendState> blend_;
    std::array<float, 4> blendFactor_{};
    uint32_t sampleMask_ = 0;
    plat::gfx::Ref<plat::gfx::D3d11DepthStencilState> depthState_;
    uint32_t stencilReference_ = 0;
    plat::gfx::Ref<plat::gfx::D3d11InputLayout> inputLayout_;
    plat::gfx::D3d11Topology topology_ = plat::gfx::D3d11Topology::Undefined;
    plat::gfx::Ref<plat::gfx::D3d11Shader> vertexProgram_;
    plat::gfx::Ref<plat::gfx::D3d11Shader> pixelProgram_;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> pixelView_;
    plat::gfx::Ref<plat::gfx::D3d11SamplerState> pixelSampler_;
    plat::gfx::Ref<plat::gfx::D3d11Buffer> pixelConstants_;
};

} // namespace qv
