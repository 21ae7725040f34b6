#include "platform/gfx/d3d12_device_configuration.h"

#include "platform/gfx/d3d12_blob.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_root_signature.h"

namespace qv::plat::gfx {

D3d12DeviceConfiguration::D3d12DeviceConfiguration(D3d12Device& device)
    : D3d12Unknown(device.tally()), device_(Ref<D3d12Device>::share(&device))
{}

D3D12_DEVICE_CONFIGURATION_DESC D3d12DeviceConfiguration::GetDesc()
{
    const D3d12Config& config = device_->config();
    const D3d12DebugSettings& debug = *config.debug;
    uint32_t flags = D3D12_DEVICE_FLAG_NONE;
    if (debug.debugLayer)
        flags |= D3D12_DEVICE_FLAG_DEBUG_LAYER_ENABLED;
    if (debug.gpuValidation)
        flags |= D3D12_DEVICE_FLAG_GPU_BASED_VALIDATION_ENABLED;
    if (debug.autoBreadcrumbs)
        flags |= D3D12_DEVICE_FLAG_DRED_AUTO_BREADCRUMBS_ENABLED;
    if (debug.pageFaults)
        flags |= D3D12_DEVICE_FLAG_DRED_PAGE_FAULT_REPORTING_ENABLED;
    if (debug.breadcrumbContexts)
        flags |= D3D12_DEVICE_FLAG_DRED_BREADCRUMB_CONTEXT_ENABLED;
    D3D12_DEVICE_CONFIGURATION_DESC desc{};
    desc.Flags = D3D12_DEVICE_FLAGS(flags);
    desc.SDKVersion = config.sdkVersion;
    return desc;
}

HRESULT D3d12DeviceConfiguration::GetEnabledExperimentalFeatures(GUID*, UINT count)
{
    return count == 0 ? S_OK : E_INVALIDARG;
}

HRESULT D3d12DeviceConfiguration::SerializeVersionedRootSignature(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC* desc,
                                                                  ID3DBlob** result, ID3DBlob** error)
{
    if (error)
        *error = nullptr;
    if (!result)
        return E_POINTER;
    *result = nullptr;
    std::vector<uint8_t> bytes;
    std::string reason = "the description is null";
    if (!desc || !serializeRootSignature(*desc, bytes, reason)) {
        if (error) {
            std::vector<uint8_t> text(reason.begin(), reason.end());
            text.push_back(0);
            *error = new D3d12Blob(std::move(text));
        }
        return E_INVALIDARG;
    }
    *result = new D3d12Blob(std::move(bytes));
    return S_OK;
}

void D3d12DeviceConfiguration::notImplemented(const char* method)
{
    device_->notImplemented(method);
}

} // namespace qv::plat::gfx
