#pragma once
// The device's configuration as the runtime tells it (ID3D12DeviceConfiguration): the
// SDK version the device was made with and the debug-layer switches that were on. A
// device made without an SDK version does not answer the interface, as an older runtime.

#include "platform/gfx/d3d12_com.h"

namespace qv::plat::gfx {

class D3d12Device;

class D3d12DeviceConfiguration : public D3d12Unknown<DeviceConfigurationStubs> {
public:
    explicit D3d12DeviceConfiguration(D3d12Device& device);

    D3D12_DEVICE_CONFIGURATION_DESC STDMETHODCALLTYPE GetDesc() override;
    // No experimental feature is ever on.
    HRESULT STDMETHODCALLTYPE GetEnabledExperimentalFeatures(GUID* guids, UINT count) override;

protected:
    void notImplemented(const char* method) override;

private:
    Ref<D3d12Device> device_;
};

} // namespace qv::plat::gfx
