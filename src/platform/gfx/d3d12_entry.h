#pragma once
// The entry points Direct3D 12 device creation calls, over the software devices: the debug
// layer's interfaces (D3D12GetDebugInterface), the DXGI factory (CreateDXGIFactory2) and a
// device on an adapter or on the default one (D3D12CreateDevice). A device made on an
// adapter reports that adapter: its description, vendor, memory and LUID.

#include "platform/gfx/d3d12_config.h"
#include "platform/gfx/dxgi_adapter.h"

namespace qv::plat::gfx {

class D3d12Entry {
public:
    D3d12Entry() = default;
    D3d12Entry(DxgiSetup setup, D3d12Config config) : setup_(std::move(setup)), config_(std::move(config)) {}

    HRESULT getDebugInterface(REFIID iid, void** out) const;
    // A factory over the setup's adapters, with DXGI's debug layer when asked. The config's
    // script refuses it by the names "CreateDXGIFactory2" and "CreateDXGIFactory2 debug".
    Result createFactory(bool debug, Ref<DxgiFactory>& out) const;
    // A device on the adapter (none: the setup's default adapter) at the minimum feature
    // level or above; DXGI_ERROR_UNSUPPORTED on an adapter that makes no such device.
    HRESULT createDevice(DxgiAdapter* adapter, D3D_FEATURE_LEVEL minimum, REFIID iid, void** out) const;

    DxgiSetup& setup() { return setup_; }
    D3d12Config& config() { return config_; }

private:
    DxgiSetup setup_;
    D3d12Config config_;
};

} // namespace qv::plat::gfx
