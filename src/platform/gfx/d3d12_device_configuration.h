#pragma once
// The device's configuration as the runtime tells it (ID3D12DeviceConfiguration): the
// SDK version the device was made with and the debug-layer switches that were on; and its
// root-signature serialiser. A device made without an SDK version does not answer the
// interface, as an older runtime.

#include "platform/gfx/d3d12_com.h"

namespace qv::plat::gfx {

class D3d12Device;

class D3d12DeviceConfiguration : public D3d12Unknown<DeviceConfigurationStubs> {
public:
    explicit D3d12DeviceConfiguration(D3d12Device& device);

    D3D12_DEVICE_CONFIGURATION_DESC STDMETHODCALLTYPE GetDesc() override;
    // No experimental feature is ever on.
    HRESULT STDMETHODCALLTYPE GetEnabledExperimentalFeatures(GUID* guids, UINT count) override;
    // The description's bytes, which CreateRootSignature takes; E_INVALIDARG, with the
    // reason's sentence as the error blob's text, for one the device could not take.
    HRESULT STDMETHODCALLTYPE SerializeVersionedRootSignature(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC* desc,
                                                              ID3DBlob** result, ID3DBlob** error) override;

protected:
    void notImplemented(const char* method) override;

private:
    Ref<D3d12Device> device_;
};

} // namespace qv::plat::gfx
