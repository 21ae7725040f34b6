#pragma once
// The DXGI factory as a COM object, for a vendor layer that takes interfaces: the window's
// factory is this platform's own object, which such a layer must never be handed bare. The
// face answers IUnknown and its own identifier, so what the layer hands back is known as a
// face of ours, and so a factory of ours, only by asking it through IUnknown.

#include "platform/gfx/d3d12_api.h"
#include "platform/gfx/dxgi_adapter.h"

#include <atomic>

namespace qv {

class D3D12FactoryFace final : public IUnknown {
public:
    // A face holding the factory, with one reference for its maker.
    static D3D12FactoryFace* make(plat::gfx::DxgiFactory* factory);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // The factory behind what a layer handed back: none unless it answers as a face of ours.
    // The layer's reference is left with the caller.
    static plat::gfx::Ref<plat::gfx::DxgiFactory> factoryOf(IUnknown* given);

private:
    explicit D3D12FactoryFace(plat::gfx::DxgiFactory* factory);
    ~D3D12FactoryFace() = default;

    plat::gfx::Ref<plat::gfx::DxgiFactory> factory_;
    std::atomic<ULONG> count_{1};
};

} // namespace qv
