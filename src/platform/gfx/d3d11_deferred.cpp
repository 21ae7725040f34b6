#include "platform/gfx/d3d11_deferred.h"

#include "platform/gfx/d3d11_context.h"

namespace qv::plat::gfx {

namespace {

// References to the objects of a binding call, kept as long as the list.
template <class T>
std::vector<Ref<T>> held(uint32_t count, T* const* objects)
{
    std::vector<Ref<T>> refs;
    refs.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        refs.push_back(Ref<T>::share(objects ? objects[i] : nullptr));
    return refs;
}

template <class T>
std::vector<T*> pointers(const std::vector<Ref<T>>& refs)
{
    std::vector<T*> out;
    out.reserve(refs.size());
    for (const Ref<T>& ref : refs)
        out.push_back(ref.get());
    return out;
}

} // namespace

void D3d11DeferredContext::clearState()
{
    calls_.push_back([](D3d11Context& c) { c.clearState(); });
}

void D3d11DeferredContext::setShader(ShaderStage stage, D3d11Shader* shader)
{
    calls_.push_back(
        [stage, ref = Ref<D3d11Shader>::share(shader)](D3d11Context& c) { c.setShader(stage, ref.get()); });
}

void D3d11DeferredContext::setConstantBuffers(ShaderStage stage, uint32_t first, uint32_t count,
                                              D3d11Buffer* const* buffers)
{
    calls_.push_back([stage, first, refs = held(count, buffers)](D3d11Context& c) {
        const std::vector<D3d11Buffer*> list = pointers(refs);
        c.setConstantBuffers(stage, first, uint32_t(list.size()), list.data());
    });
}

void D3d11DeferredContext::setShaderResources(ShaderStage stage, uint32_t first, uint32_t count,
                                              D3d11ShaderResourceView* const* views)
{
    calls_.push_back([stage, first, refs = held(count, views)](D3d11Context& c) {
        const std::vector<D3d11ShaderResourceView*> list = pointers(refs);
        c.setShaderResources(stage, first, uint32_t(list.size()), list.data());
    });
}

void D3d11DeferredContext::setSamplers(ShaderStage stage, uint32_t first, uint32_t count,
                                       D3d11SamplerState* const* samplers)
{
    calls_.push_back([stage, first, refs = held(count, samplers)](D3d11Context& c) {
        const std::vector<D3d11SamplerState*> list = pointers(refs);
        c.setSamplers(stage, first, uint32_t(list.size()), list.data());
    });
}

void D3d11DeferredContext::setTopology(D3d11Topology topology)
{
    calls_.push_back([topology](D3d11Context& c) { c.setTopology(topology); });
}

void D3d11DeferredContext::setRenderTargets(uint32_t count, D3d11RenderTargetView* const* targets,
                                            D3d11DepthStencilView* depth)
{
    calls_.push_back(
        [refs = held(count, targets), depthRef = Ref<D3d11DepthStencilView>::share(depth)](D3d11Context& c) {
            const std::vector<D3d11RenderTargetView*> list = pointers(refs);
            c.setRenderTargets(uint32_t(list.size()), list.data(), depthRef.get());
        });
}

void D3d11DeferredContext::setViewports(uint32_t count, const D3d11Viewport* viewports)
{
    calls_.push_back([list = std::vector<D3d11Viewport>(viewports, viewports + count)](D3d11Context& c) {
        c.setViewports(uint32_t(list.size()), list.data());
    });
}

void D3d11DeferredContext::draw(uint32_t vertexCount, uint32_t startVertex)
{
    calls_.push_back([vertexCount, startVertex](D3d11Context& c) { c.draw(vertexCount, startVertex); });
}

void D3d11DeferredContext::copyResource(D3d11Resource& destination, D3d11Resource& source)
{
    calls_.push_back([to = Ref<D3d11Resource>::share(&destination),
                      from = Ref<D3d11Resource>::share(&source)](D3d11Context& c) { c.copyResource(*to, *from); });
}

Result D3d11DeferredContext::finishCommandList(Ref<D3d11CommandList>& out)
{
    out = Ref<D3d11CommandList>::adopt(new D3d11CommandList(shared(), std::move(calls_)));
    calls_.clear();
    return Result::Ok;
}

} // namespace qv::plat::gfx
