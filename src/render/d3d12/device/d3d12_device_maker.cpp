#include "render/d3d12/device/d3d12_device_maker.h"

#include "platform/log.h"
#include "render/d3d12/device/d3d12_frame_choices.h"
#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/device/d3d12_streamline.h"
#include "render/present/present_state.h"
#include "world/render_settings/backend_settings.h"
#include "world/render_settings/render_setting_keys.h"
#include "world/render_settings/renderer_host.h"

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kNvidiaPci = 0x10DE;

bool failWith(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

void D3D12DeviceMaker::askDebugLayer(bool gpuValidation)
{
    // Each call may fail without effect on creation: the layer may not be installed.
    D3D12Held<ID3D12Debug> debug;
    if (SUCCEEDED(entry_.getDebugInterface(IID_PPV_ARGS(&debug)))) {
        debug->EnableDebugLayer();
        D3D12Held<ID3D12Debug1> debug1;
        if (gpuValidation && SUCCEEDED(debug.As(&debug1)))
            debug1->SetEnableGPUBasedValidation(TRUE);
    }
    D3D12Held<ID3D12DeviceRemovedExtendedDataSettings> dred;
    if (SUCCEEDED(entry_.getDebugInterface(IID_PPV_ARGS(&dred)))) {
        dred->SetAutoBreadcrumbsEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
        dred->SetPageFaultEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
        D3D12Held<ID3D12DeviceRemovedExtendedDataSettings1> dred1;
        if (SUCCEEDED(dred.As(&dred1)))
            dred1->SetBreadcrumbContextEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
    }
}

bool D3D12DeviceMaker::createDeviceObjects(const std::string& adapterChoice, bool debug, std::string* error,
                                           bool gpuValidation)
{
    const bool debugFlag = debug || gpuValidation;
    if (debugFlag)
        askDebugLayer(gpuValidation);

    factory_.reset();
    if (gfx::failed(entry_.createFactory(debugFlag, factory_)) && gfx::failed(entry_.createFactory(false, factory_)))
        return failWith(error, "no DXGI factory");

    gfx::Ref<gfx::DxgiAdapter> asked;
    if (adapterChoice != "default" &&
        gfx::failed(factory_->enumAdapterByGpuPreference(0, gfx::DxgiGpuPreference::HighPerformance, asked)))
        asked.reset();
    adapter_.performance = static_cast<bool>(asked);

    D3D12Held<ID3D12Device10> device;
    HRESULT made = entry_.createDevice(asked.get(), D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&device));
    if (FAILED(made) && asked) {
        asked.reset();
        adapter_.performance = false;
        made = entry_.createDevice(nullptr, D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&device));
    }
    if (FAILED(made))
        return failWith(error, "no device at feature level 12_0 with ID3D12Device10 (" + hresultText(made) + ")");

    const LUID luid = device->GetAdapterLuid();
    gfx::Ref<gfx::DxgiAdapter> described;
    if (gfx::succeeded(
            factory_->enumAdapterByLuid(uint64_t(uint32_t(luid.HighPart)) << 32 | luid.LowPart, described))) {
        const gfx::DxgiAdapterDesc& desc = described->desc();
        adapter_.text = desc.description.substr(0, 159);
        adapter_.memoryMb = desc.dedicatedVideoMemory >> 20;
        adapter_.vendorId = desc.vendorId;
    }

    gpu_.holdDevice(device.Get(), debugFlag);
    if (!gpu_.checkFloor(error))
        return false;
    // The device is asked again with the executor in: what the executor cannot run, the
    // device then lacks.
    installExecutor(device.Get());
    if (executor() && !gpu_.checkFloor(error))
        return false;

    ID3D12Device10* queueDevice = streamlineLoaded_ ? streamline_.queueDevice(device.Get()) : device.Get();
    const D3D12_COMMAND_QUEUE_DESC queueDesc{D3D12_COMMAND_LIST_TYPE_DIRECT, D3D12_COMMAND_QUEUE_PRIORITY_NORMAL,
                                             D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
    D3D12Held<ID3D12CommandQueue> queue;
    if (FAILED(queueDevice->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue))))
        return failWith(error, "no direct queue");
    queue->SetName(L"qv direct");
    std::string objectsError;
    if (!gpu_.makeDeviceObjects(queue.Get(), objectsError))
        return failWith(error, objectsError);
    return true;
}

uint32_t D3D12DeviceMaker::adapterVendorId(const std::string& adapterChoice) const
{
    gfx::Ref<gfx::DxgiFactory> factory;
    if (gfx::failed(entry_.createFactory(false, factory)))
        return 0;
    gfx::Ref<gfx::DxgiAdapter> adapter;
    if (adapterChoice == "default" ||
        gfx::failed(factory->enumAdapterByGpuPreference(0, gfx::DxgiGpuPreference::HighPerformance, adapter)))
        if (gfx::failed(factory->enumAdapters(0, adapter)))
            return 0;
    return adapter->desc().vendorId;
}

bool D3D12DeviceMaker::createDevice(std::string* error)
{
    const std::string adapterChoice = settings ? settings->text(setting::rendererAdapter)
                                               : std::string(setting::rendererAdapter.defaultText);
    const std::string debugWord = settings ? settings->text(setting::rendererD3d12Debug)
                                           : std::string(setting::rendererD3d12Debug.defaultText);
    const bool gpuValidation = debugWord == "gpu";
    const bool debug = gpuValidation || debugWord == "on" || debugWord == "true";

    // The vendor is asked at most once, and only when a decision needs it.
    int64_t vendor = -1;
    const auto vendorId = [&] {
        if (vendor < 0)
            vendor = adapterVendorId(adapterChoice);
        return uint32_t(vendor);
    };
    const DlssWish wish = options ? options->dlssWish() : DlssWish::None;
    dlssWanted_ = wish == DlssWish::InForce || (wish == DlssWish::InAnotherMode && vendorId() == kNvidiaPci);

    reflexMode_ = options ? options->reflexSetting(nullptr) : 0;
    reflexStatus_.clear();
    bool reflexWanted = false;
    if (reflexMode_ != 0 && !worldDrawn)
        reflexStatus_ = "this run never presents through the paced queue, the only presents begun under it (a title "
                        "whose world the engine does not draw, or a host that paces nothing): not started, so it "
                        "costs nothing";
    else if (reflexMode_ != 0 && vendorId() != kNvidiaPci)
        reflexStatus_ = "not an NVIDIA adapter: pictures begun on the chain's room";
    else
        reflexWanted = reflexMode_ != 0;

    streamlineLoaded_ = false;
    streamlineReason_.clear();
    if (dlssWanted_ || reflexWanted) {
        streamlineLoaded_ = streamline_.load(dlssWanted_, reflexWanted, streamlineReason_);
        if (!streamlineLoaded_)
            logStatus("d3d12", "%s cannot be had: %s", dlssWanted_ ? "DLSS" : "Reflex", streamlineReason_.c_str());
    }

    if (!createDeviceObjects(adapterChoice, debug, error, gpuValidation))
        return false;
    if (presentState) {
        presentState->removedReason = [&gpu = gpu_] {
            return gpu.device() ? gfx::Result(gpu.device()->GetDeviceRemovedReason()) : gfx::Result::Ok;
        };
        gpu_.setStallReporter([state = presentState] { state->noteStall("the GPU's frames"); });
    }

    caps_ = probeCapabilities(gpu_.features(), adapter_.vendorId, programFolder);

    // The link is loaded for Reflex alone too: DLSS is started only when it was wanted.
    if (streamlineLoaded_ && dlssWanted_ && !streamline_.startDlss(gpu_.device(), streamlineReason_))
        logStatus("d3d12", "DLSS cannot be had: %s", streamlineReason_.c_str());
    reflexRunning_ = false;
    if (reflexWanted && !streamlineLoaded_)
        reflexStatus_ = streamlineReason_;
    else if (reflexWanted)
        reflexRunning_ = streamline_.startReflex(gpu_.device(), reflexStatus_);
    // Asked for and not running, for whatever reason, the log says why.
    if (reflexMode_ != 0 && !reflexRunning_)
        logStatus("d3d12", "Reflex cannot be had: %s", reflexStatus_.c_str());

    const D3D12DeviceFeatures& features = gpu_.features();
    logStatus("d3d12", "adapter %s (%llu MB), %s; feature level %s, shader model %u.%u, runtime SDK %u%s",
              adapter_.text.c_str(), static_cast<unsigned long long>(adapter_.memoryMb),
              adapter_.performance ? "asked for by performance" : "the default",
              featureLevelName(features.featureLevel), features.shaderModel >> 4, features.shaderModel & 15,
              features.sdkVersion,
              gpuValidation ? "; debug layer and GPU-based validation on"
              : debug       ? "; debug layer on"
                            : "");
    return createRawPlane(error);
}

bool D3D12DeviceMaker::createRawPlane(std::string* error)
{
    D3D12TextureDesc desc;
    desc.width = 1024;
    desc.height = 512;
    desc.format = DXGI_FORMAT_R16_UINT;
    desc.shaderView = true;
    std::string reason;
    if (!gpu_.createCommittedTexture(desc, rawPlane_, &reason))
        return failWith(error, "cannot create the raw plane: " + reason);
    return true;
}

} // namespace qv
