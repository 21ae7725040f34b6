#pragma once
// Device creation of the Direct3D 12 backend: the debug layer and DRED when asked, the
// DXGI factory, the adapter (the high-performance one unless the settings say "default",
// with the default one when that makes no device), the device checked against the floor
// (shader model 6.6, resource binding tier 3, enhanced barriers), the device layer's own
// objects, the decisions on DLSS and Reflex with the vendor link loaded before the device,
// the capabilities, the adapter's line, and the raw plane of the console's video memory.

#include "platform/gfx/d3d12_entry.h"
#include "render/d3d12/device/d3d12_backend_caps.h"
#include "render/d3d12/device/d3d12_texture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace qv::plat::gfx {
class D3d12ExecutorScope;
class DeviceWaitStop;
class VulkanD3d12Executor;
} // namespace qv::plat::gfx

namespace qv {

class BackendSettings;
class D3D12Gpu;
class D3D12Streamline;
class PresentState;
class RendererHost;

// The executor the device's work runs on, and its scope in the device made. It is held
// apart from the maker, by whoever owns the device layer, so that it outlasts every
// resource of the device: a resource still alive when the executor leaves has its bytes
// copied back to the host, which at the end is only waste.
struct D3D12ExecutorSeat {
    D3D12ExecutorSeat();
    ~D3D12ExecutorSeat();
    D3D12ExecutorSeat(const D3D12ExecutorSeat&) = delete;
    D3D12ExecutorSeat& operator=(const D3D12ExecutorSeat&) = delete;

    // Opened once, with the first device; the device it is installed into is held while
    // the scope lasts. The scope goes first, so the executor leaves before it is let go.
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    D3D12Held<ID3D12Device10> device;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
    // The run's stop, handed to the executor as it opens.
    plat::gfx::DeviceWaitStop* waitStop = nullptr;
};

// The adapter the device was made on, as DXGI describes it.
struct D3D12AdapterFacts {
    std::string text; // its description, at most 159 characters
    uint64_t memoryMb = 0;
    uint32_t vendorId = 0;
    bool performance = false; // asked for by performance, not the default
};

class D3D12DeviceMaker {
public:
    // The seat must outlast the device layer and everything made on the device.
    D3D12DeviceMaker(D3D12ExecutorSeat& seat, D3D12Gpu& gpu, plat::gfx::D3d12Entry& entry, D3D12Streamline& streamline);
    ~D3D12DeviceMaker();

    // What creation reads; the settings' defaults apply without them.
    const BackendSettings* settings = nullptr;
    const RendererHost* options = nullptr;
    bool worldDrawn = false; // the engine draws the title's world, presenting through the paced queue
    // Given the device's removed reason, and told of the GPU's frames that stall.
    PresentState* presentState = nullptr;
    std::filesystem::path programFolder;

    // The device and everything creation decides; false with the first failure's sentence.
    // What was made before a failure stays made and goes with the device layer.
    [[nodiscard]] bool createDevice(std::string* error);
    // The factory, adapter, device, the floor's check and the device layer's objects.
    [[nodiscard]] bool createDeviceObjects(const std::string& adapterChoice, bool debug, std::string* error,
                                           bool gpuValidation);
    // The 1024×512 texture of 16-bit words the console's video memory is drawn from.
    [[nodiscard]] bool createRawPlane(std::string* error);
    // The PCI vendor of the adapter the choice would take (0 when none is had), asked of a
    // factory of its own before the device exists.
    uint32_t adapterVendorId(const std::string& adapterChoice) const;

    const D3D12AdapterFacts& adapter() const { return adapter_; }
    plat::gfx::DxgiFactory* factory() const { return factory_.get(); }
    const BackendCaps& caps() const { return caps_; }
    bool dlssWanted() const { return dlssWanted_; }
    int32_t reflexMode() const { return reflexMode_; }
    const std::string& reflexStatus() const { return reflexStatus_; }
    bool reflexRunning() const { return reflexRunning_; }
    bool streamlineLoaded() const { return streamlineLoaded_; }
    const std::string& streamlineReason() const { return streamlineReason_; }
    D3D12Texture& rawPlane() { return rawPlane_; }
    // The executor the device's work runs on; null while the device records only.
    const plat::gfx::VulkanD3d12Executor* executor() const { return seat_.scope ? seat_.executor.get() : nullptr; }
    // The device's draws, dispatches and indirect executions the executor refused.
    uint64_t refusedWork() const;
    // Whether the device's work runs on a Vulkan device that draws on the CPU.
    bool runsOnCpu() const;
    // Whether an anisotropic sampler filters anisotropically: not where the executor's device
    // has its anisotropy held back (its samplers then filter trilinearly).
    bool filtersAnisotropically() const;

private:
    void askDebugLayer(bool gpuValidation);
    // Installs the executor into the device made, when the settings let it, before the
    // device is asked what it can do: what the executor cannot run, the device lacks.
    void installExecutor(ID3D12Device10* device);

    D3D12ExecutorSeat& seat_;
    D3D12Gpu& gpu_;
    plat::gfx::D3d12Entry& entry_;
    D3D12Streamline& streamline_;
    plat::gfx::Ref<plat::gfx::DxgiFactory> factory_;
    D3D12AdapterFacts adapter_;
    BackendCaps caps_;
    bool dlssWanted_ = false;
    int32_t reflexMode_ = 0;
    std::string reflexStatus_;
    bool reflexRunning_ = false;
    bool streamlineLoaded_ = false;
    std::string streamlineReason_;
    D3D12Texture rawPlane_;
};

} // namespace qv
