#include "platform/gfx/d3d12_device.h"

#include "platform/gfx/align_up.h"
#include "platform/log.h"

#include "platform/gfx/d3d12_command_list.h"
#include "platform/gfx/d3d12_debug.h"
#include "platform/gfx/d3d12_device_configuration.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/d3d12_objects.h"
#include "platform/gfx/d3d12_queue.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/d3d12_structures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace qv::plat::gfx {

namespace {

constexpr uint64_t kSmallAlignment = D3D12_SMALL_RESOURCE_PLACEMENT_ALIGNMENT;              // 4 KiB
constexpr uint64_t kDefaultAlignment = D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT;          // 64 KiB
constexpr uint64_t kMultisampleAlignment = D3D12_DEFAULT_MSAA_RESOURCE_PLACEMENT_ALIGNMENT; // 4 MiB
constexpr uint64_t kAddressStep = 64 * 1024;

// Hands the object out as the interface asked, or fails and drops it.
template <class T>
HRESULT handOut(T* object, REFIID iid, void** out)
{
    if (!out) {
        object->release();
        return S_FALSE;
    }
    const HRESULT result = object->QueryInterface(iid, out);
    object->release();
    return result;
}

template <class Data>
Data* featureData(void* data, UINT size)
{
    return data && size == sizeof(Data) ? static_cast<Data*>(data) : nullptr;
}

// A view's level and slices from the parts of its description they sit in.
struct ViewRange {
    uint32_t mip = 0;
    uint32_t firstSlice = 0;
    uint32_t slices = UINT_MAX;
};

ViewRange rangeOf(D3D12_RTV_DIMENSION dimension, const D3D12_RENDER_TARGET_VIEW_DESC& d)
{
    switch (dimension) {
    case D3D12_RTV_DIMENSION_TEXTURE1D: return {d.Texture1D.MipSlice, 0, 1};
    case D3D12_RTV_DIMENSION_TEXTURE1DARRAY:
        return {d.Texture1DArray.MipSlice, d.Texture1DArray.FirstArraySlice, d.Texture1DArray.ArraySize};
    case D3D12_RTV_DIMENSION_TEXTURE2D: return {d.Texture2D.MipSlice, 0, 1};
    case D3D12_RTV_DIMENSION_TEXTURE2DARRAY:
        return {d.Texture2DArray.MipSlice, d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize};
    case D3D12_RTV_DIMENSION_TEXTURE2DMS: return {0, 0, 1};
    case D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY:
        return {0, d.Texture2DMSArray.FirstArraySlice, d.Texture2DMSArray.ArraySize};
    case D3D12_RTV_DIMENSION_TEXTURE3D: return {d.Texture3D.MipSlice, d.Texture3D.FirstWSlice, d.Texture3D.WSize};
    default: return {};
    }
}

ViewRange rangeOf(const D3D12_DEPTH_STENCIL_VIEW_DESC& d)
{
    switch (d.ViewDimension) {
    case D3D12_DSV_DIMENSION_TEXTURE1D: return {d.Texture1D.MipSlice, 0, 1};
    case D3D12_DSV_DIMENSION_TEXTURE1DARRAY:
        return {d.Texture1DArray.MipSlice, d.Texture1DArray.FirstArraySlice, d.Texture1DArray.ArraySize};
    case D3D12_DSV_DIMENSION_TEXTURE2D: return {d.Texture2D.MipSlice, 0, 1};
    case D3D12_DSV_DIMENSION_TEXTURE2DARRAY:
        return {d.Texture2DArray.MipSlice, d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize};
    case D3D12_DSV_DIMENSION_TEXTURE2DMS: return {0, 0, 1};
    case D3D12_DSV_DIMENSION_TEXTURE2DMSARRAY:
        return {0, d.Texture2DMSArray.FirstArraySlice, d.Texture2DMSArray.ArraySize};
    default: return {};
    }
}

ViewRange rangeOf(const D3D12_UNORDERED_ACCESS_VIEW_DESC& d)
{
    switch (d.ViewDimension) {
    case D3D12_UAV_DIMENSION_TEXTURE1D: return {d.Texture1D.MipSlice, 0, 1};
    case D3D12_UAV_DIMENSION_TEXTURE1DARRAY:
        return {d.Texture1DArray.MipSlice, d.Texture1DArray.FirstArraySlice, d.Texture1DArray.ArraySize};
    case D3D12_UAV_DIMENSION_TEXTURE2D: return {d.Texture2D.MipSlice, 0, 1};
    case D3D12_UAV_DIMENSION_TEXTURE2DARRAY:
        return {d.Texture2DArray.MipSlice, d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize};
    case D3D12_UAV_DIMENSION_TEXTURE3D: return {d.Texture3D.MipSlice, d.Texture3D.FirstWSlice, d.Texture3D.WSize};
    default: return {};
    }
}

ViewRange rangeOf(const D3D12_SHADER_RESOURCE_VIEW_DESC& d)
{
    switch (d.ViewDimension) {
    case D3D12_SRV_DIMENSION_TEXTURE1D: return {d.Texture1D.MostDetailedMip, 0, 1};
    case D3D12_SRV_DIMENSION_TEXTURE2D: return {d.Texture2D.MostDetailedMip, 0, 1};
    case D3D12_SRV_DIMENSION_TEXTURE2DARRAY:
        return {d.Texture2DArray.MostDetailedMip, d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize};
    case D3D12_SRV_DIMENSION_TEXTURE3D: return {d.Texture3D.MostDetailedMip, 0, UINT_MAX};
    case D3D12_SRV_DIMENSION_TEXTURECUBE: return {d.TextureCube.MostDetailedMip, 0, 6};
    case D3D12_SRV_DIMENSION_TEXTURECUBEARRAY:
        return {d.TextureCubeArray.MostDetailedMip, d.TextureCubeArray.First2DArrayFace,
                std::min(d.TextureCubeArray.NumCubes, UINT_MAX / 6) * 6};
    default: return {};
    }
}

// The levels a shader-resource view reads from its most detailed on.
uint32_t levelsOf(const D3D12_SHADER_RESOURCE_VIEW_DESC& d)
{
    switch (d.ViewDimension) {
    case D3D12_SRV_DIMENSION_TEXTURE1D: return d.Texture1D.MipLevels;
    case D3D12_SRV_DIMENSION_TEXTURE1DARRAY: return d.Texture1DArray.MipLevels;
    case D3D12_SRV_DIMENSION_TEXTURE2D: return d.Texture2D.MipLevels;
    case D3D12_SRV_DIMENSION_TEXTURE2DARRAY: return d.Texture2DArray.MipLevels;
    case D3D12_SRV_DIMENSION_TEXTURE3D: return d.Texture3D.MipLevels;
    case D3D12_SRV_DIMENSION_TEXTURECUBE: return d.TextureCube.MipLevels;
    case D3D12_SRV_DIMENSION_TEXTURECUBEARRAY: return d.TextureCubeArray.MipLevels;
    default: return 1;
    }
}

// Writes a view of the resource: of a buffer (its part left zero for the caller to fill),
// or of a texture's subresources.
D3d12Descriptor::View* writeView(D3D12_CPU_DESCRIPTOR_HANDLE at, D3d12Descriptor::Kind kind, ID3D12Resource* resource,
                                 DXGI_FORMAT format, const ViewRange& range, bool buffer)
{
    D3d12Descriptor* slot = descriptorAt(at);
    if (!slot)
        return nullptr;
    *slot = {};
    D3d12Descriptor::View& view = slot->view;
    view.kind = kind;
    view.resource = asResource(resource);
    view.setFormat(format != DXGI_FORMAT_UNKNOWN || !resource ? format : asResource(resource)->desc().Format);
    if (!buffer)
        view.texture = {range.mip, range.firstSlice, range.slices, 1, false};
    return &view;
}

// The format support the device answers: every known format can be copied and sampled;
// plain formats are drawn to and written unordered; depth formats are depth targets.
void formatSupport(D3D12_FEATURE_DATA_FORMAT_SUPPORT& data)
{
    const FormatInfo& info = formatInfo(data.Format);
    data.Support1 = D3D12_FORMAT_SUPPORT1_BUFFER;
    data.Support2 = D3D12_FORMAT_SUPPORT2_NONE;
    if (!info.known())
        return;
    data.Support1 = D3D12_FORMAT_SUPPORT1(data.Support1 | D3D12_FORMAT_SUPPORT1_TEXTURE1D |
                                          D3D12_FORMAT_SUPPORT1_TEXTURE2D | D3D12_FORMAT_SUPPORT1_TEXTURE3D |
                                          D3D12_FORMAT_SUPPORT1_TEXTURECUBE | D3D12_FORMAT_SUPPORT1_SHADER_LOAD |
                                          D3D12_FORMAT_SUPPORT1_SHADER_SAMPLE | D3D12_FORMAT_SUPPORT1_MIP);
    if (info.depth)
        data.Support1 = D3D12_FORMAT_SUPPORT1(data.Support1 | D3D12_FORMAT_SUPPORT1_DEPTH_STENCIL |
                                              D3D12_FORMAT_SUPPORT1_MULTISAMPLE_RENDERTARGET);
    else if (!info.compressed())
        data.Support1 = D3D12_FORMAT_SUPPORT1(
            data.Support1 | D3D12_FORMAT_SUPPORT1_RENDER_TARGET | D3D12_FORMAT_SUPPORT1_BLENDABLE |
            D3D12_FORMAT_SUPPORT1_MULTISAMPLE_RESOLVE | D3D12_FORMAT_SUPPORT1_MULTISAMPLE_RENDERTARGET |
            D3D12_FORMAT_SUPPORT1_TYPED_UNORDERED_ACCESS_VIEW);
    if (info.packing == Packing::Plain && !info.depth)
        data.Support2 = D3D12_FORMAT_SUPPORT2(D3D12_FORMAT_SUPPORT2_UAV_TYPED_LOAD |
                                              D3D12_FORMAT_SUPPORT2_UAV_TYPED_STORE);
}

} // namespace

std::string narrowName(const WCHAR* name)
{
    std::string out;
    for (; name && *name; ++name)
        out += *name < 128 ? char(*name) : '?';
    return out;
}

HRESULT createDevice12(const D3d12Config& config, REFIID iid, void** device)
{
    std::string reason;
    if (const Result refused = config.script->check({"D3D12CreateDevice"}, reason); refused != Result::Ok) {
        logLine("d3d12", "%s", reason.c_str());
        if (device)
            *device = nullptr;
        return HRESULT(refused);
    }
    return handOut(new D3d12Device(config), iid, device);
}

HRESULT getDebugInterface12(const D3d12Config& config, REFIID iid, void** out)
{
    if (D3d12Debug::answers(iid))
        return handOut(new D3d12Debug(config), iid, out);
    if (D3d12DredSettings::answers(iid))
        return handOut(new D3d12DredSettings(config), iid, out);
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

D3d12Device::D3d12Device(const D3d12Config& config) : D3d12Unknown(config.tally), config_(config)
{
    if (config_.debug->debugLayer)
        infoQueue_ = Ref<D3d12InfoQueue>::adopt(new D3d12InfoQueue(config_.tally));
}

D3d12Device::~D3d12Device()
{
    for (const auto& [refusal, count] : refusals_)
        if (count > 1)
            logLine("d3d12", "%s: not run %llu times in all", refusal.c_str(), static_cast<unsigned long long>(count));
}

void D3d12Device::installExecutor(D3d12Executor* executor)
{
    std::lock_guard hold(lock_);
    installed_.push_back(executor);
    executor_.store(executor);
}

void D3d12Device::removeExecutor(D3d12Executor* executor)
{
    std::lock_guard hold(lock_);
    std::erase(installed_, executor);
    executor_.store(installed_.empty() ? nullptr : installed_.back());
}

HRESULT D3d12Device::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == __uuidof(ID3D12InfoQueue) && infoQueue_)
        return infoQueue_->QueryInterface(iid, out);
    if (D3d12RemovalData::answers(iid))
        return handOut(new D3d12RemovalData(*this), iid, out);
    if (iid == __uuidof(ID3D12DeviceConfiguration) && config_.sdkVersion != 0)
        return handOut(new D3d12DeviceConfiguration(*this), iid, out);
    return D3d12Unknown::QueryInterface(iid, out);
}

HRESULT D3d12Device::SetName(LPCWSTR)
{
    return S_OK;
}

LUID D3d12Device::GetAdapterLuid()
{
    return {config_.adapter.luidLow, config_.adapter.luidHigh};
}

HRESULT D3d12Device::GetDeviceRemovedReason()
{
    return removed_.load();
}

void D3d12Device::removeDevice(HRESULT reason, uint64_t faultAddress)
{
    faultAddress_ = faultAddress;
    removed_ = reason;
    note(D3D12_MESSAGE_SEVERITY_CORRUPTION, D3D12_MESSAGE_ID_DEVICE_REMOVAL_PROCESS_AT_FAULT,
         "the device was removed with " + resultText(Result(uint32_t(reason))));
}

void D3d12Device::refuseWork(const std::string& call, const std::string& what, const std::string& reason)
{
    const std::string text = what + " was not run: " + reason;
    bool first = false;
    {
        std::lock_guard hold(lock_);
        ++refused_;
        first = refusals_[call + " was not run: " + reason]++ == 0;
    }
    keep(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_UNKNOWN, text);
    if (first)
        logLine("d3d12", "%s", text.c_str());
}

uint64_t D3d12Device::refusedWork() const
{
    std::lock_guard hold(lock_);
    return refused_;
}

void D3d12Device::note(D3D12_MESSAGE_SEVERITY severity, D3D12_MESSAGE_ID id, const std::string& text)
{
    logLine("d3d12", "%s", text.c_str());
    keep(severity, id, text);
}

void D3d12Device::keep(D3D12_MESSAGE_SEVERITY severity, D3D12_MESSAGE_ID id, const std::string& text)
{
    {
        std::lock_guard hold(lock_);
        if (messages_.size() >= 1024)
            messages_.erase(messages_.begin());
        messages_.push_back(text);
    }
    if (infoQueue_)
        infoQueue_->store(severity, id, text);
}

std::vector<std::string> D3d12Device::messages() const
{
    std::lock_guard hold(lock_);
    return messages_;
}

void D3d12Device::notImplemented(const char* method)
{
    std::lock_guard hold(lock_);
    if (unimplemented_.insert(method).second)
        logLine("d3d12", "%s: not implemented", method);
}

uint64_t D3d12Device::mapAddresses(D3d12Resource* resource, uint64_t bytes)
{
    std::lock_guard hold(lock_);
    const uint64_t start = nextAddress_;
    nextAddress_ += alignUp(std::max<uint64_t>(bytes, 1), kAddressStep);
    addresses_[start] = {resource, bytes};
    return start;
}

void D3d12Device::unmapAddresses(uint64_t address)
{
    std::lock_guard hold(lock_);
    addresses_.erase(address);
}

uint64_t D3d12Device::reserveAddresses(uint64_t bytes)
{
    std::lock_guard hold(lock_);
    const uint64_t start = nextAddress_;
    nextAddress_ += alignUp(std::max<uint64_t>(bytes, 1), kAddressStep);
    return start;
}

D3d12Resource* D3d12Device::resourceAt(uint64_t address, uint64_t& offset) const
{
    std::lock_guard hold(lock_);
    auto at = addresses_.upper_bound(address);
    if (at == addresses_.begin())
        return nullptr;
    --at;
    if (address - at->first >= at->second.second)
        return nullptr;
    offset = address - at->first;
    return at->second.first;
}

HRESULT D3d12Device::admit(const CreationAsk& ask)
{
    if (removed())
        return HRESULT(Result::DeviceRemoved);
    std::string reason;
    const Result result = script().check(ask, reason);
    if (result == Result::Ok)
        return S_OK;
    note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_UNKNOWN, reason);
    return HRESULT(result);
}

HRESULT D3d12Device::CheckFeatureSupport(D3D12_FEATURE feature, void* data, UINT size)
{
    const bool all = config_.allOptionalFeatures;
    switch (feature) {
    case D3D12_FEATURE_D3D12_OPTIONS:
        if (auto* d = featureData<D3D12_FEATURE_DATA_D3D12_OPTIONS>(data, size)) {
            *d = {};
            d->ResourceBindingTier = D3D12_RESOURCE_BINDING_TIER(config_.bindingTier);
            d->TypedUAVLoadAdditionalFormats = TRUE;
            d->ResourceHeapTier = D3D12_RESOURCE_HEAP_TIER_2;
            d->MaxGPUVirtualAddressBitsPerResource = 40;
            return S_OK;
        }
        break;
    case D3D12_FEATURE_FEATURE_LEVELS:
        if (auto* d = featureData<D3D12_FEATURE_DATA_FEATURE_LEVELS>(data, size)) {
            const D3D_FEATURE_LEVEL highest = all ? D3D_FEATURE_LEVEL_12_2 : D3D_FEATURE_LEVEL_12_1;
            d->MaxSupportedFeatureLevel = D3D_FEATURE_LEVEL(0);
            for (UINT i = 0; i < d->NumFeatureLevels; ++i)
                if (d->pFeatureLevelsRequested[i] <= highest)
                    d->MaxSupportedFeatureLevel = std::max(d->MaxSupportedFeatureLevel, d->pFeatureLevelsRequested[i]);
            return d->MaxSupportedFeatureLevel ? S_OK : DXGI_ERROR_UNSUPPORTED;
        }
        break;
    case D3D12_FEATURE_FORMAT_SUPPORT:
        if (auto* d = featureData<D3D12_FEATURE_DATA_FORMAT_SUPPORT>(data, size)) {
            formatSupport(*d);
            return formatInfo(d->Format).known() ? S_OK : E_FAIL;
        }
        break;
    case D3D12_FEATURE_MULTISAMPLE_QUALITY_LEVELS:
        if (auto* d = featureData<D3D12_FEATURE_DATA_MULTISAMPLE_QUALITY_LEVELS>(data, size)) {
            const FormatInfo& info = formatInfo(d->Format);
            const uint32_t n = d->SampleCount;
            const bool drawable = info.known() && !info.compressed() && n >= 1 && n <= 8 && (n & (n - 1)) == 0;
            const bool refused = script().refusesQuietly({"CheckFeatureSupport", d->Format, n, 0});
            // The executor's device may draw with fewer counts than the device takes.
            const D3d12Executor* runs = executor();
            const bool run = n == 1 || !runs || runs->drawsWithSamples(info, n);
            d->NumQualityLevels = drawable && !refused && run ? 1 : 0;
            return S_OK;
        }
        break;
    case D3D12_FEATURE_SHADER_MODEL:
        if (auto* d = featureData<D3D12_FEATURE_DATA_SHADER_MODEL>(data, size)) {
            d->HighestShaderModel = D3D_SHADER_MODEL(std::min<uint32_t>(d->HighestShaderModel, config_.shaderModel));
            return S_OK;
        }
        break;
    case D3D12_FEATURE_D3D12_OPTIONS5:
        if (auto* d = featureData<D3D12_FEATURE_DATA_D3D12_OPTIONS5>(data, size)) {
            *d = {};
            d->RaytracingTier = rayTracing() ? D3D12_RAYTRACING_TIER(config_.raytracingTier)
                                             : D3D12_RAYTRACING_TIER_NOT_SUPPORTED;
            return S_OK;
        }
        break;
    case D3D12_FEATURE_D3D12_OPTIONS6:
        if (auto* d = featureData<D3D12_FEATURE_DATA_D3D12_OPTIONS6>(data, size)) {
            *d = {};
            const uint32_t tier = config_.shadingRate();
            d->AdditionalShadingRatesSupported = tier != 0;
            d->PerPrimitiveShadingRateSupportedWithViewportIndexing = tier >= 2;
            d->VariableShadingRateTier = D3D12_VARIABLE_SHADING_RATE_TIER(tier);
            d->ShadingRateImageTileSize = tier >= 2 ? 8 : 0;
            return S_OK;
        }
        break;
    case D3D12_FEATURE_D3D12_OPTIONS7:
        if (auto* d = featureData<D3D12_FEATURE_DATA_D3D12_OPTIONS7>(data, size)) {
            *d = {};
            d->MeshShaderTier = all ? D3D12_MESH_SHADER_TIER_1 : D3D12_MESH_SHADER_TIER_NOT_SUPPORTED;
            return S_OK;
        }
        break;
    case D3D12_FEATURE_D3D12_OPTIONS11:
        if (auto* d = featureData<D3D12_FEATURE_DATA_D3D12_OPTIONS11>(data, size)) {
            d->AtomicInt64OnDescriptorHeapResourceSupported = all;
            return S_OK;
        }
        break;
    case D3D12_FEATURE_D3D12_OPTIONS12:
        if (auto* d = featureData<D3D12_FEATURE_DATA_D3D12_OPTIONS12>(data, size)) {
            *d = {};
            d->MSPrimitivesPipelineStatisticIncludesCulledPrimitives = D3D12_TRI_STATE_UNKNOWN;
            d->EnhancedBarriersSupported = config_.enhancedBarriers;
            return S_OK;
        }
        break;
    default:
        if (feature == D3D12_FEATURE_D3D12_OPTIONS16) {
            if (auto* d = featureData<D3D12_FEATURE_DATA_D3D12_OPTIONS16>(data, size)) {
                *d = {};
                d->GPUUploadHeapSupported = all;
                return S_OK;
            }
            break;
        }
        notImplemented(("ID3D12Device::CheckFeatureSupport(" + std::to_string(uint32_t(feature)) + ")").c_str());
        return E_NOTIMPL;
    }
    return E_INVALIDARG;
}

HRESULT D3d12Device::CreateCommandQueue(const D3D12_COMMAND_QUEUE_DESC* desc, REFIID iid, void** out)
{
    if (!desc)
        return E_INVALIDARG;
    if (const HRESULT refused = admit({"CreateCommandQueue"}); refused != S_OK)
        return refused;
    return handOut(new D3d12CommandQueue(*this, *desc), iid, out);
}

HRESULT D3d12Device::CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE type, REFIID iid, void** out)
{
    if (const HRESULT refused = admit({"CreateCommandAllocator"}); refused != S_OK)
        return refused;
    return handOut(new D3d12CommandAllocator(*this, type), iid, out);
}

HRESULT D3d12Device::CreateCommandList(UINT, D3D12_COMMAND_LIST_TYPE type, ID3D12CommandAllocator* allocator,
                                       ID3D12PipelineState* state, REFIID iid, void** out)
{
    if (!allocator)
        return E_INVALIDARG;
    if (const HRESULT refused = admit({"CreateCommandList"}); refused != S_OK)
        return refused;
    return handOut(new D3d12CommandList(*this, type, true, state), iid, out);
}

HRESULT D3d12Device::CreateCommandList1(UINT, D3D12_COMMAND_LIST_TYPE type, D3D12_COMMAND_LIST_FLAGS, REFIID iid,
                                        void** out)
{
    if (const HRESULT refused = admit({"CreateCommandList1"}); refused != S_OK)
        return refused;
    return handOut(new D3d12CommandList(*this, type, false, nullptr), iid, out);
}

HRESULT D3d12Device::CreateFence(UINT64 initial, D3D12_FENCE_FLAGS, REFIID iid, void** out)
{
    if (const HRESULT refused = admit({"CreateFence"}); refused != S_OK)
        return refused;
    return handOut(new D3d12Fence(*this, initial), iid, out);
}

HRESULT D3d12Device::makeResource(const D3D12_HEAP_PROPERTIES& heap, const D3D12_RESOURCE_DESC1& desc, bool enhanced,
                                  D3D12_RESOURCE_STATES state, D3D12_BARRIER_LAYOUT layout, ID3D12Heap* placedIn,
                                  uint64_t offset, const char* call, REFIID iid, void** out)
{
    ResourceShape shape;
    std::string reason;
    const D3D12_HEAP_TYPE type = heap.Type;
    const bool buffer = desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER;
    if (!shapeOf(desc, shape, reason)) {
    } else if (type == D3D12_HEAP_TYPE_GPU_UPLOAD && !config_.allOptionalFeatures) {
        reason = "the device has no GPU upload heaps";
    } else if (type != D3D12_HEAP_TYPE_DEFAULT && type != D3D12_HEAP_TYPE_UPLOAD && type != D3D12_HEAP_TYPE_READBACK &&
               type != D3D12_HEAP_TYPE_CUSTOM && type != D3D12_HEAP_TYPE_GPU_UPLOAD) {
        reason = "the heap type " + std::to_string(uint32_t(type)) + " is not one the device knows";
    } else if ((type == D3D12_HEAP_TYPE_UPLOAD || type == D3D12_HEAP_TYPE_READBACK) && !buffer) {
        reason = "only buffers lie in upload and read-back heaps";
    } else if (!enhanced && type == D3D12_HEAP_TYPE_UPLOAD && state != D3D12_RESOURCE_STATE_GENERIC_READ) {
        reason = "a resource in an upload heap starts in GENERIC_READ, not " + stateText(state);
    } else if (!enhanced && type == D3D12_HEAP_TYPE_READBACK && state != D3D12_RESOURCE_STATE_COPY_DEST) {
        reason = "a resource in a read-back heap starts in COPY_DEST, not " + stateText(state);
    } else if (enhanced && buffer && layout != D3D12_BARRIER_LAYOUT_UNDEFINED) {
        reason = "a buffer has no layout: its initial layout is UNDEFINED";
    }
    auto* placedHeap = static_cast<D3d12Heap*>(placedIn);
    if (reason.empty() && placedHeap) {
        const D3D12_RESOURCE_ALLOCATION_INFO info = allocationInfo(desc);
        const uint64_t heapBytes = placedHeap->GetDesc().SizeInBytes;
        if (offset % info.Alignment != 0)
            reason = "the offset " + std::to_string(offset) + " is not a multiple of the resource's alignment " +
                     std::to_string(info.Alignment);
        else if (info.SizeInBytes > heapBytes || offset > heapBytes - info.SizeInBytes)
            reason = "a resource of " + std::to_string(info.SizeInBytes) + " bytes at " + std::to_string(offset) +
                     " does not fit a heap of " + std::to_string(heapBytes);
    }
    if (!reason.empty()) {
        note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_CREATERESOURCE_INVALIDDESC,
             std::string(call) + ": " + reason);
        return E_INVALIDARG;
    }
    if (const HRESULT refused = admit(
            {call, buffer ? DXGI_FORMAT_UNKNOWN : desc.Format, buffer ? 0 : shape.sampleCount, uint32_t(desc.Flags)});
        refused != S_OK)
        return refused;
    if (!out)
        return S_FALSE;
    auto* resource = new D3d12Resource(*this, desc, shape, heap, Ref<D3d12Heap>::share(placedHeap));
    resource->initialiseStates(enhanced ? D3D12_RESOURCE_STATE_COMMON : state,
                               enhanced ? layout : D3D12_BARRIER_LAYOUT_COMMON);
    return handOut(resource, iid, out);
}

HRESULT D3d12Device::CreateCommittedResource(const D3D12_HEAP_PROPERTIES* heap, D3D12_HEAP_FLAGS,
                                             const D3D12_RESOURCE_DESC* desc, D3D12_RESOURCE_STATES state,
                                             const D3D12_CLEAR_VALUE*, REFIID iid, void** out)
{
    if (!heap || !desc)
        return E_INVALIDARG;
    return makeResource(*heap, widenDesc(*desc), false, state, D3D12_BARRIER_LAYOUT_COMMON, nullptr, 0,
                        "CreateCommittedResource", iid, out);
}

HRESULT D3d12Device::CreateCommittedResource3(const D3D12_HEAP_PROPERTIES* heap, D3D12_HEAP_FLAGS,
                                              const D3D12_RESOURCE_DESC1* desc, D3D12_BARRIER_LAYOUT layout,
                                              const D3D12_CLEAR_VALUE*, ID3D12ProtectedResourceSession*, UINT32,
                                              DXGI_FORMAT*, REFIID iid, void** out)
{
    if (!heap || !desc)
        return E_INVALIDARG;
    return makeResource(*heap, *desc, true, D3D12_RESOURCE_STATE_COMMON, layout, nullptr, 0, "CreateCommittedResource3",
                        iid, out);
}

HRESULT D3d12Device::CreateHeap(const D3D12_HEAP_DESC* desc, REFIID iid, void** out)
{
    if (!desc || desc->SizeInBytes == 0)
        return E_INVALIDARG;
    if (const HRESULT refused = admit({"CreateHeap"}); refused != S_OK)
        return refused;
    D3D12_HEAP_DESC kept = *desc;
    if (kept.Alignment == 0)
        kept.Alignment = kDefaultAlignment;
    return handOut(new D3d12Heap(*this, kept), iid, out);
}

HRESULT D3d12Device::CreatePlacedResource(ID3D12Heap* heap, UINT64 offset, const D3D12_RESOURCE_DESC* desc,
                                          D3D12_RESOURCE_STATES state, const D3D12_CLEAR_VALUE*, REFIID iid, void** out)
{
    if (!heap || !desc)
        return E_INVALIDARG;
    return makeResource(heap->GetDesc().Properties, widenDesc(*desc), false, state, D3D12_BARRIER_LAYOUT_COMMON, heap,
                        offset, "CreatePlacedResource", iid, out);
}

HRESULT D3d12Device::CreatePlacedResource2(ID3D12Heap* heap, UINT64 offset, const D3D12_RESOURCE_DESC1* desc,
                                           D3D12_BARRIER_LAYOUT layout, const D3D12_CLEAR_VALUE*, UINT32, DXGI_FORMAT*,
                                           REFIID iid, void** out)
{
    if (!heap || !desc)
        return E_INVALIDARG;
    return makeResource(heap->GetDesc().Properties, *desc, true, D3D12_RESOURCE_STATE_COMMON, layout, heap, offset,
                        "CreatePlacedResource2", iid, out);
}

D3D12_RESOURCE_ALLOCATION_INFO D3d12Device::allocationInfo(const D3D12_RESOURCE_DESC1& desc) const
{
    ResourceShape shape;
    std::string reason;
    if (!shapeOf(desc, shape, reason))
        return {UINT64_MAX, kDefaultAlignment};
    if (desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER)
        return {alignUp(desc.Width, kDefaultAlignment), kDefaultAlignment};
    // A texture takes its tightly packed bytes, every sample, as the core lays it out.
    const uint64_t total = Resource(shape).byteSize();
    const bool target = desc.Flags &
                        (D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET | D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL);
    if (desc.Alignment == kSmallAlignment) {
        if (!target && shape.sampleCount == 1 && total <= kDefaultAlignment)
            return {alignUp(total, kSmallAlignment), kSmallAlignment};
        return {UINT64_MAX, kDefaultAlignment};
    }
    const uint64_t alignment = shape.sampleCount > 1 && desc.Alignment != kDefaultAlignment ? kMultisampleAlignment
                                                                                            : kDefaultAlignment;
    return {alignUp(total, alignment), alignment};
}

D3D12_RESOURCE_ALLOCATION_INFO D3d12Device::GetResourceAllocationInfo(UINT, UINT count,
                                                                      const D3D12_RESOURCE_DESC* descs)
{
    std::vector<D3D12_RESOURCE_DESC1> wide;
    for (UINT i = 0; i < count; ++i)
        wide.push_back(widenDesc(descs[i]));
    return GetResourceAllocationInfo2(0, count, wide.data(), nullptr);
}

D3D12_RESOURCE_ALLOCATION_INFO D3d12Device::GetResourceAllocationInfo2(UINT, UINT count,
                                                                       const D3D12_RESOURCE_DESC1* descs,
                                                                       D3D12_RESOURCE_ALLOCATION_INFO1* each)
{
    D3D12_RESOURCE_ALLOCATION_INFO whole{0, 0};
    for (UINT i = 0; i < count; ++i) {
        const D3D12_RESOURCE_ALLOCATION_INFO one = allocationInfo(descs[i]);
        whole.Alignment = std::max(whole.Alignment, one.Alignment);
        if (one.SizeInBytes == UINT64_MAX || whole.SizeInBytes == UINT64_MAX) {
            whole.SizeInBytes = UINT64_MAX;
            continue;
        }
        const uint64_t offset = alignUp(whole.SizeInBytes, one.Alignment);
        if (each)
            each[i] = {offset, one.Alignment, one.SizeInBytes};
        whole.SizeInBytes = offset + one.SizeInBytes;
    }
    return whole;
}

void D3d12Device::GetCopyableFootprints(const D3D12_RESOURCE_DESC* desc, UINT first, UINT count, UINT64 base,
                                        D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rows, UINT64* rowBytes,
                                        UINT64* total)
{
    if (desc)
        copyableFootprints(widenDesc(*desc), first, count, base, layouts, rows, rowBytes, total);
}

void D3d12Device::GetCopyableFootprints1(const D3D12_RESOURCE_DESC1* desc, UINT first, UINT count, UINT64 base,
                                         D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rows, UINT64* rowBytes,
                                         UINT64* total)
{
    if (desc)
        copyableFootprints(*desc, first, count, base, layouts, rows, rowBytes, total);
}

HRESULT D3d12Device::CreateDescriptorHeap(const D3D12_DESCRIPTOR_HEAP_DESC* desc, REFIID iid, void** out)
{
    if (!desc || desc->NumDescriptors == 0)
        return E_INVALIDARG;
    const bool visible = desc->Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    if (visible && desc->Type != D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV &&
        desc->Type != D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER) {
        note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_CREATE_DESCRIPTOR_HEAP_INVALID_DESC,
             "CreateDescriptorHeap: only view and sampler heaps are seen by shaders");
        return E_INVALIDARG;
    }
    if (desc->NumDescriptors > D3d12DescriptorHeap::kMostDescriptors) {
        note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_CREATE_DESCRIPTOR_HEAP_INVALID_DESC,
             "CreateDescriptorHeap: " + std::to_string(desc->NumDescriptors) + " descriptors are more than the " +
                 std::to_string(D3d12DescriptorHeap::kMostDescriptors) + " a heap holds");
        return E_OUTOFMEMORY;
    }
    if (const HRESULT refused = admit({"CreateDescriptorHeap"}); refused != S_OK)
        return refused;
    D3d12DescriptorHeap* heap = nullptr;
    try {
        heap = new D3d12DescriptorHeap(*this, *desc);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return handOut(heap, iid, out);
}

UINT D3d12Device::GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE)
{
    return D3d12DescriptorHeap::kIncrement;
}

void D3d12Device::CreateConstantBufferView(const D3D12_CONSTANT_BUFFER_VIEW_DESC* desc, D3D12_CPU_DESCRIPTOR_HANDLE at)
{
    D3d12Descriptor* slot = descriptorAt(at);
    if (!slot)
        return;
    *slot = {};
    slot->view.kind = D3d12Descriptor::Kind::ConstantBuffer;
    if (desc) {
        uint64_t offset = 0;
        slot->view.resource = resourceAt(desc->BufferLocation, offset);
        slot->view.buffer.first = desc->BufferLocation;
        slot->view.buffer.count = desc->SizeInBytes;
    }
}

void D3d12Device::CreateShaderResourceView(ID3D12Resource* resource, const D3D12_SHADER_RESOURCE_VIEW_DESC* desc,
                                           D3D12_CPU_DESCRIPTOR_HANDLE at)
{
    const bool structure = desc && desc->ViewDimension == D3D12_SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE;
    const bool buffer = structure || (resource && asResource(resource)->isBuffer());
    D3d12Descriptor::View* view = writeView(at, D3d12Descriptor::Kind::ShaderResource, resource,
                                            desc ? desc->Format : DXGI_FORMAT_UNKNOWN,
                                            desc ? rangeOf(*desc) : ViewRange{}, buffer);
    if (!view)
        return;
    if (desc && desc->ViewDimension == D3D12_SRV_DIMENSION_BUFFER) {
        view->stride = desc->Buffer.StructureByteStride;
        view->flags = uint8_t(desc->Buffer.Flags);
        if (buffer)
            view->buffer = {desc->Buffer.FirstElement, desc->Buffer.NumElements, 0};
    }
    if (structure) {
        uint64_t offset = 0;
        view->resource = resourceAt(desc->RaytracingAccelerationStructure.Location, offset);
        view->buffer = {desc->RaytracingAccelerationStructure.Location, 0, 0};
    }
    if (!buffer) {
        view->texture.cube = desc && (desc->ViewDimension == D3D12_SRV_DIMENSION_TEXTURECUBE ||
                                      desc->ViewDimension == D3D12_SRV_DIMENSION_TEXTURECUBEARRAY);
        view->texture.mips = desc ? levelsOf(*desc) : UINT_MAX;
    }
}

void D3d12Device::CreateUnorderedAccessView(ID3D12Resource* resource, ID3D12Resource* counter,
                                            const D3D12_UNORDERED_ACCESS_VIEW_DESC* desc,
                                            D3D12_CPU_DESCRIPTOR_HANDLE at)
{
    const bool buffer = resource && asResource(resource)->isBuffer();
    D3d12Descriptor::View* view = writeView(at, D3d12Descriptor::Kind::UnorderedAccess, resource,
                                            desc ? desc->Format : DXGI_FORMAT_UNKNOWN,
                                            desc ? rangeOf(*desc) : ViewRange{}, buffer);
    if (!view || !view->resource || !buffer)
        return;
    if (desc && desc->ViewDimension == D3D12_UAV_DIMENSION_BUFFER) {
        view->buffer.first = desc->Buffer.FirstElement;
        view->buffer.count = desc->Buffer.NumElements;
        view->stride = desc->Buffer.StructureByteStride;
        view->flags = uint8_t(desc->Buffer.Flags);
        // The counter is named by its address, as a buffer's bytes are; one whose four bytes
        // lie past its buffer's end gives the view none.
        D3d12Resource* held = asResource(counter);
        const uint64_t offset = desc->Buffer.CounterOffsetInBytes;
        if (held && held->isBuffer() && offset <= held->memory().byteSize() && held->memory().byteSize() - offset >= 4)
            view->buffer.counterAddress = held->GetGPUVirtualAddress() + offset;
    } else {
        view->buffer.count = view->resource->desc().Width / 4; // the whole buffer as 32-bit words
    }
}

void D3d12Device::CreateRenderTargetView(ID3D12Resource* resource, const D3D12_RENDER_TARGET_VIEW_DESC* desc,
                                         D3D12_CPU_DESCRIPTOR_HANDLE at)
{
    writeView(at, D3d12Descriptor::Kind::RenderTarget, resource, desc ? desc->Format : DXGI_FORMAT_UNKNOWN,
              desc ? rangeOf(desc->ViewDimension, *desc) : ViewRange{}, false);
}

void D3d12Device::CreateDepthStencilView(ID3D12Resource* resource, const D3D12_DEPTH_STENCIL_VIEW_DESC* desc,
                                         D3D12_CPU_DESCRIPTOR_HANDLE at)
{
    D3d12Descriptor::View* view = writeView(at, D3d12Descriptor::Kind::DepthStencil, resource,
                                            desc ? desc->Format : DXGI_FORMAT_UNKNOWN,
                                            desc ? rangeOf(*desc) : ViewRange{}, false);
    if (view && desc)
        view->flags = uint8_t(desc->Flags);
}

void D3d12Device::CreateSampler(const D3D12_SAMPLER_DESC* desc, D3D12_CPU_DESCRIPTOR_HANDLE at)
{
    D3d12Descriptor* slot = descriptorAt(at);
    if (!slot || !desc)
        return;
    *slot = {};
    slot->sampler = D3d12Descriptor::Sampler::of(*desc);
}

void D3d12Device::CopyDescriptors(UINT destRanges, const D3D12_CPU_DESCRIPTOR_HANDLE* destStarts, const UINT* destSizes,
                                  UINT sourceRanges, const D3D12_CPU_DESCRIPTOR_HANDLE* sourceStarts,
                                  const UINT* sourceSizes, D3D12_DESCRIPTOR_HEAP_TYPE)
{
    std::vector<D3d12Descriptor*> from, to;
    for (UINT r = 0; r < sourceRanges; ++r)
        for (UINT i = 0; i < (sourceSizes ? sourceSizes[r] : 1); ++i)
            from.push_back(descriptorAt({sourceStarts[r].ptr + SIZE_T(i) * D3d12DescriptorHeap::kIncrement}));
    for (UINT r = 0; r < destRanges; ++r)
        for (UINT i = 0; i < (destSizes ? destSizes[r] : 1); ++i)
            to.push_back(descriptorAt({destStarts[r].ptr + SIZE_T(i) * D3d12DescriptorHeap::kIncrement}));
    if (from.size() != to.size())
        note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_COPY_DESCRIPTORS_INVALID_RANGES,
             "CopyDescriptors: " + std::to_string(from.size()) + " descriptors do not fill " +
                 std::to_string(to.size()));
    for (size_t i = 0; i < std::min(from.size(), to.size()); ++i)
        *to[i] = *from[i];
}

void D3d12Device::CopyDescriptorsSimple(UINT count, D3D12_CPU_DESCRIPTOR_HANDLE dest,
                                        D3D12_CPU_DESCRIPTOR_HANDLE source, D3D12_DESCRIPTOR_HEAP_TYPE type)
{
    CopyDescriptors(1, &dest, &count, 1, &source, &count, type);
}

HRESULT D3d12Device::CreateRootSignature(UINT, const void* blob, SIZE_T size, REFIID iid, void** out)
{
    if (!blob || size == 0)
        return E_INVALIDARG;
    if (const HRESULT refused = admit({"CreateRootSignature"}); refused != S_OK)
        return refused;
    auto layout = std::make_unique<D3d12RootLayout>();
    if (std::string reason; !layout->read(blob, size, reason)) {
        note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_CREATE_ROOT_SIGNATURE_DESERIALIZE_FAILED,
             "CreateRootSignature: " + reason);
        return E_INVALIDARG;
    }
    return handOut(new D3d12RootSignature(*this, blob, size, std::move(layout)), iid, out);
}

HRESULT D3d12Device::CreateGraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC* desc, REFIID iid, void** out)
{
    if (!desc || !desc->VS.pShaderBytecode) {
        note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_CREATEGRAPHICSPIPELINESTATE_VS_ROOT_SIGNATURE_MISMATCH,
             "CreateGraphicsPipelineState: a graphics pipeline needs a vertex program");
        return E_INVALIDARG;
    }
    if (const HRESULT refused = admit({"CreateGraphicsPipelineState", desc->RTVFormats[0], desc->SampleDesc.Count});
        refused != S_OK)
        return refused;
    return handOut(new D3d12PipelineState(*this, *desc), iid, out);
}

HRESULT D3d12Device::CreateComputePipelineState(const D3D12_COMPUTE_PIPELINE_STATE_DESC* desc, REFIID iid, void** out)
{
    if (!desc || !desc->CS.pShaderBytecode) {
        note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_CREATECOMPUTEPIPELINESTATE_CS_ROOT_SIGNATURE_MISMATCH,
             "CreateComputePipelineState: a compute pipeline needs its program");
        return E_INVALIDARG;
    }
    if (const HRESULT refused = admit({"CreateComputePipelineState"}); refused != S_OK)
        return refused;
    return handOut(new D3d12PipelineState(*this, *desc), iid, out);
}

HRESULT D3d12Device::CreatePipelineState(const D3D12_PIPELINE_STATE_STREAM_DESC* desc, REFIID iid, void** out)
{
    if (!desc || !desc->pPipelineStateSubobjectStream || desc->SizeInBytes == 0)
        return E_INVALIDARG;
    std::vector<PipelineSubobject> subobjects;
    std::string reason;
    if (!readPipelineStream(static_cast<const uint8_t*>(desc->pPipelineStateSubobjectStream), desc->SizeInBytes,
                            subobjects, reason)) {
        note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_UNKNOWN, "CreatePipelineState: " + reason);
        return E_INVALIDARG;
    }
    if (const HRESULT refused = admit({"CreatePipelineState"}); refused != S_OK)
        return refused;
    return handOut(new D3d12PipelineState(*this, *desc, subobjects), iid, out);
}

HRESULT D3d12Device::CreateCommandSignature(const D3D12_COMMAND_SIGNATURE_DESC* desc, ID3D12RootSignature* root,
                                            REFIID iid, void** out)
{
    if (!desc || desc->NumArgumentDescs == 0 || !desc->pArgumentDescs || desc->ByteStride == 0)
        return E_INVALIDARG;
    for (UINT i = 0; i + 1 < desc->NumArgumentDescs && !root; ++i)
        if (desc->pArgumentDescs[i].Type != D3D12_INDIRECT_ARGUMENT_TYPE_VERTEX_BUFFER_VIEW &&
            desc->pArgumentDescs[i].Type != D3D12_INDIRECT_ARGUMENT_TYPE_INDEX_BUFFER_VIEW) {
            note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_CREATE_COMMANDSIGNATURE,
                 "CreateCommandSignature: root arguments need a root signature");
            return E_INVALIDARG;
        }
    if (const HRESULT refused = admit({"CreateCommandSignature"}); refused != S_OK)
        return refused;
    return handOut(new D3d12CommandSignature(*this, *desc, root), iid, out);
}

HRESULT D3d12Device::CreateQueryHeap(const D3D12_QUERY_HEAP_DESC* desc, REFIID iid, void** out)
{
    if (!desc || desc->Count == 0)
        return E_INVALIDARG;
    if (const HRESULT refused = admit({"CreateQueryHeap"}); refused != S_OK)
        return refused;
    // A heap of counts the executor's device does not keep would answer zeros as if counted.
    if (D3d12Executor* running = executor()) {
        const bool occlusion = desc->Type == D3D12_QUERY_HEAP_TYPE_OCCLUSION;
        const bool statistics = desc->Type == D3D12_QUERY_HEAP_TYPE_PIPELINE_STATISTICS;
        const bool neverCounted = desc->Type == D3D12_QUERY_HEAP_TYPE_SO_STATISTICS ||
                                  desc->Type == D3D12_QUERY_HEAP_TYPE_PIPELINE_STATISTICS1;
        if (neverCounted || (occlusion && !running->counts(D3d12Executor::Count::Occlusion)) ||
            (statistics && !running->counts(D3d12Executor::Count::Statistics)))
            return E_NOTIMPL;
    }
    return handOut(new D3d12QueryHeap(*this, *desc), iid, out);
}

void D3d12Device::GetRaytracingAccelerationStructurePrebuildInfo(
    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS* inputs,
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO* info)
{
    if (!info)
        return;
    *info = {};
    StructureInputs read;
    std::string reason;
    if (!rayTracing())
        reason = "the device has no ray tracing";
    else if (!inputs)
        reason = "no inputs";
    else if (readInputs(*inputs, read, reason))
        *info = prebuildSizes(read);
    if (!reason.empty())
        note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_UNKNOWN,
             "GetRaytracingAccelerationStructurePrebuildInfo: " + reason);
}

} // namespace qv::plat::gfx
