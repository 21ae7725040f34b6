#pragma once
// The Direct3D 11 stand-in's device: it makes resources (with their first bytes), views,
// states, programs from compiled blobs, input layouts and queries. Every creation can be
// refused by the test's script (by format, sample count, bind flags, call number or call
// name); a refused or ill-formed request answers a failure code and leaves a message
// saying why.

#include "platform/gfx/d3d11_objects.h"
#include "platform/gfx/result.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace qv::plat::gfx {

class D3d11Context;
class D3d11DeferredContext;
class DxgiAdapter;

class D3d11Device : public D3d11Object {
public:
    // Made by DxgiAdapter::createD3d11Device, with its immediate context.
    D3d11Device(std::shared_ptr<D3d11Shared> shared, Ref<DxgiAdapter> adapter);
    ~D3d11Device() override;

    Result createBuffer(const D3d11BufferDesc& desc, const D3d11InitialData* initial, Ref<D3d11Buffer>& out);
    // `initial` holds one entry per subresource (level-major within each slice) when given.
    Result createTexture2D(const D3d11Texture2DDesc& desc, const D3d11InitialData* initial, Ref<D3d11Texture2D>& out);
    Result createTexture3D(const D3d11Texture3DDesc& desc, const D3d11InitialData* initial, Ref<D3d11Texture3D>& out);

    // A null description gives the view of the whole resource in its own format.
    Result createShaderResourceView(D3d11Resource& resource, const D3d11ViewDesc* desc,
                                    Ref<D3d11ShaderResourceView>& out);
    Result createRenderTargetView(D3d11Resource& resource, const D3d11ViewDesc* desc, Ref<D3d11RenderTargetView>& out);
    Result createDepthStencilView(D3d11Resource& resource, const D3d11ViewDesc* desc, Ref<D3d11DepthStencilView>& out);
    Result createUnorderedAccessView(D3d11Resource& resource, const D3d11ViewDesc* desc,
                                     Ref<D3d11UnorderedAccessView>& out);

    Result createBlendState(const D3d11BlendDesc& desc, Ref<D3d11BlendState>& out);
    Result createDepthStencilState(const D3d11DepthStencilDesc& desc, Ref<D3d11DepthStencilState>& out);
    Result createRasterizerState(const D3d11RasterizerDesc& desc, Ref<D3d11RasterizerState>& out);
    Result createSamplerState(const D3d11SamplerDesc& desc, Ref<D3d11SamplerState>& out);

    // A program of the given stage from a blob the compiler made.
    Result createShader(ShaderStage stage, const void* blob, std::size_t size, Ref<D3d11Shader>& out);
    // The layout is checked against the vertex program's blob.
    Result createInputLayout(const std::vector<D3d11InputElement>& elements, const void* vertexBlob, std::size_t size,
                             Ref<D3d11InputLayout>& out);
    Result createQuery(D3d11QueryKind kind, Ref<D3d11Query>& out);
    // A context whose calls are kept for the immediate context to execute.
    Result createDeferredContext(Ref<D3d11DeferredContext>& out);

    // Quality levels at a sample count: 1 for the counts the format can be drawn with (by the
    // executor's device, when one is installed), else 0.
    Result checkMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t& levels);
    uint32_t featureLevel() const { return kFeatureLevel11; }
    // Ok until a test removes the device.
    Result deviceRemovedReason() const { return shared()->removedReason(); }

    Ref<D3d11Context> immediateContext() const;
    Ref<DxgiAdapter> adapter() const;

    // The test's side.
    FailureScript& script() { return *shared()->script; }
    std::vector<std::string> messages() const { return shared()->messages(); }

private:
    // The device's own answer: the counts it makes textures of.
    Result takesSamples(Format format, uint32_t sampleCount, uint32_t& levels);
    // Asks the script, and fails a removed device; Ok or the refusal, noted.
    Result admit(const CreationAsk& ask);
    Result refuse(Result code, const std::string& message);
    // Objects kept as described (states, queries), after the script's say.
    template <class State, class Desc>
    Result makeState(const char* call, const Desc& desc, Ref<State>& out);
    template <class View>
    Result makeView(D3d11ViewKind kind, D3d11Resource& resource, const D3d11ViewDesc* desc, Ref<View>& out);
    Result fill(D3d11Resource& resource, const D3d11InitialData* initial);

    Ref<DxgiAdapter> adapter_;
    Ref<D3d11Context> context_;
};

} // namespace qv::plat::gfx
