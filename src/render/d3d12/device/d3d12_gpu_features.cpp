// What the device layer asks of the device when it is made: the capabilities the
// backend's passes choose by, the floor it refuses a device below, and the gathering of
// the debug layer's messages.

#include "render/d3d12/device/d3d12_gpu.h"

#include <vector>

namespace qv {

namespace {

constexpr size_t kRecentMessages = 64;

template <class Data>
bool ask(ID3D12Device10* device, D3D12_FEATURE feature, Data& data)
{
    return SUCCEEDED(device->CheckFeatureSupport(feature, &data, sizeof data));
}

} // namespace

bool D3D12Gpu::checkFloor(std::string* error)
{
    ID3D12Device10* device = device_.Get();
    D3D12DeviceFeatures& f = features_;
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_12_2, D3D_FEATURE_LEVEL_12_1, D3D_FEATURE_LEVEL_12_0};
    D3D12_FEATURE_DATA_FEATURE_LEVELS levelData{3, levels, D3D_FEATURE_LEVEL(0)};
    if (ask(device, D3D12_FEATURE_FEATURE_LEVELS, levelData))
        f.featureLevel = levelData.MaxSupportedFeatureLevel;
    for (uint32_t model = 0x6A; model >= 0x60; --model) {
        D3D12_FEATURE_DATA_SHADER_MODEL data{D3D_SHADER_MODEL(model)};
        if (ask(device, D3D12_FEATURE_SHADER_MODEL, data)) {
            f.shaderModel = data.HighestShaderModel;
            break;
        }
    }
    D3D12_FEATURE_DATA_D3D12_OPTIONS options{};
    const bool haveOptions = ask(device, D3D12_FEATURE_D3D12_OPTIONS, options);
    if (haveOptions)
        f.bindingTier = options.ResourceBindingTier;
    if (D3D12_FEATURE_DATA_D3D12_OPTIONS5 data{}; ask(device, D3D12_FEATURE_D3D12_OPTIONS5, data))
        f.raytracingTier = data.RaytracingTier;
    if (D3D12_FEATURE_DATA_D3D12_OPTIONS6 data{}; ask(device, D3D12_FEATURE_D3D12_OPTIONS6, data)) {
        f.shadingRateTier = data.VariableShadingRateTier;
        f.shadingRateTile = data.ShadingRateImageTileSize;
        f.additionalShadingRates = data.AdditionalShadingRatesSupported;
    }
    if (D3D12_FEATURE_DATA_D3D12_OPTIONS7 data{}; ask(device, D3D12_FEATURE_D3D12_OPTIONS7, data))
        f.meshShaderTier = data.MeshShaderTier;
    if (D3D12_FEATURE_DATA_D3D12_OPTIONS12 data{}; ask(device, D3D12_FEATURE_D3D12_OPTIONS12, data))
        f.enhancedBarriers = data.EnhancedBarriersSupported;
    if (D3D12_FEATURE_DATA_D3D12_OPTIONS16 data{}; ask(device, D3D12_FEATURE_D3D12_OPTIONS16, data))
        f.gpuUploadHeaps = data.GPUUploadHeapSupported;
    if (D3D12_FEATURE_DATA_D3D12_OPTIONS11 data{}; ask(device, D3D12_FEATURE_D3D12_OPTIONS11, data))
        f.atomics64 = data.AtomicInt64OnDescriptorHeapResourceSupported;
    D3D12_FEATURE_DATA_FORMAT_SUPPORT rgba32{DXGI_FORMAT_R32G32B32A32_FLOAT, D3D12_FORMAT_SUPPORT1_NONE,
                                             D3D12_FORMAT_SUPPORT2_NONE};
    if (haveOptions && ask(device, D3D12_FEATURE_FORMAT_SUPPORT, rgba32))
        f.typedLoadsRgba32 = options.TypedUAVLoadAdditionalFormats &&
                             (rgba32.Support2 & D3D12_FORMAT_SUPPORT2_UAV_TYPED_LOAD) != 0;
    D3D12Held<ID3D12DeviceConfiguration> configuration;
    if (SUCCEEDED(device->QueryInterface(IID_PPV_ARGS(&configuration))))
        f.sdkVersion = configuration->GetDesc().SDKVersion;

    std::string missing;
    if (f.shaderModel <= 0x65)
        missing += " shader model 6.6;";
    if (f.bindingTier < 3)
        missing += " binding tier 3;";
    if (!f.enhancedBarriers)
        missing += " enhanced barriers;";
    if (missing.empty()) {
        uploadHeapType_ = f.gpuUploadHeaps ? D3D12_HEAP_TYPE_GPU_UPLOAD : D3D12_HEAP_TYPE_UPLOAD;
        return true;
    }
    if (error)
        *error = "below the floor (docs/D3D12.md 3), without:" + missing;
    return false;
}

void D3D12Gpu::collectDebugMessages()
{
    if (!infoQueue_)
        return;
    const UINT64 stored = infoQueue_->GetNumStoredMessages();
    std::vector<uint8_t> buffer;
    for (UINT64 i = 0; i < stored; ++i) {
        SIZE_T bytes = 0;
        if (FAILED(infoQueue_->GetMessage(i, nullptr, &bytes)) || bytes < sizeof(D3D12_MESSAGE))
            continue;
        buffer.assign(bytes, 0);
        auto* message = reinterpret_cast<D3D12_MESSAGE*>(buffer.data());
        if (FAILED(infoQueue_->GetMessage(i, message, &bytes)) || message->Severity > D3D12_MESSAGE_SEVERITY_WARNING)
            continue;
        std::string text = message->pDescription ? message->pDescription : "";
        D3D12DebugMessages::PerId& record = debugMessages_.byId[uint32_t(message->ID)];
        if (record.count++ == 0)
            record.first = text;
        debugMessages_.recent.push_back(std::move(text));
        ++debugMessages_.count;
        while (debugMessages_.recent.size() > kRecentMessages)
            debugMessages_.recent.pop_front();
    }
    infoQueue_->ClearStoredMessages();
}

} // namespace qv
