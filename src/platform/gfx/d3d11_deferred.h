#pragma once
// The Direct3D 11 stand-in's deferred context: it takes the binding, draw and copy calls an
// immediate context takes, keeps them in order with references to everything they name, and
// finishes them into a command list. Nothing runs until the immediate context executes the
// list, which replays the calls on a cleared state.

#include "platform/gfx/d3d11_objects.h"
#include "platform/gfx/result.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::plat::gfx {

class D3d11Context;

class D3d11CommandList : public D3d11Object {
public:
    using Call = std::function<void(D3d11Context&)>;
    D3d11CommandList(std::shared_ptr<D3d11Shared> shared, std::vector<Call> calls)
        : D3d11Object(std::move(shared)), calls_(std::move(calls))
    {}
    const std::vector<Call>& calls() const { return calls_; }

private:
    std::vector<Call> calls_;
};

class D3d11DeferredContext : public D3d11Object {
public:
    explicit D3d11DeferredContext(std::shared_ptr<D3d11Shared> shared) : D3d11Object(std::move(shared)) {}

    void clearState();
    void setShader(ShaderStage stage, D3d11Shader* shader);
    void setConstantBuffers(ShaderStage stage, uint32_t first, uint32_t count, D3d11Buffer* const* buffers);
    void setShaderResources(ShaderStage stage, uint32_t first, uint32_t count, D3d11ShaderResourceView* const* views);
    void setSamplers(ShaderStage stage, uint32_t first, uint32_t count, D3d11SamplerState* const* samplers);
    void setTopology(D3d11Topology topology);
    void setRenderTargets(uint32_t count, D3d11RenderTargetView* const* targets, D3d11DepthStencilView* depth);
    void setViewports(uint32_t count, const D3d11Viewport* viewports);
    void draw(uint32_t vertexCount, uint32_t startVertex);
    void copyResource(D3d11Resource& destination, D3d11Resource& source);

    // The calls since the last finish, as a list; the context starts empty again.
    Result finishCommandList(Ref<D3d11CommandList>& out);
    size_t pendingCalls() const { return calls_.size(); }

private:
    std::vector<D3d11CommandList::Call> calls_;
};

} // namespace qv::plat::gfx
