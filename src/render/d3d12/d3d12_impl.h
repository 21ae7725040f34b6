#pragma once
// What the Direct3D 12 backend holds: the device layer and its maker, the programs and
// pipelines, the window it presents into, the swap chain with its buffers and present
// state, and the front's flags and queues. Made empty; start fills the device objects in.

#include "platform/gfx/d3d12_entry.h"
#include "platform/gfx/dxgi_swap_chain12.h"
#include "render/d3d12/d3d12_chain_buffers.h"
#include "render/d3d12/d3d12_device_maker.h"
#include "render/d3d12/d3d12_gpu.h"
#include "render/d3d12/d3d12_pipelines.h"
#include "render/d3d12/d3d12_program_set.h"
#include "render/d3d12/d3d12_programs.h"
#include "render/d3d12/d3d12_renderer.h"
#include "render/d3d12/d3d12_streamline.h"
#include "render/gpu_timing.h"
#include "render/options/backend_settings.h"
#include "render/present_state.h"
#include "render/present_timings.h"
#include "render/present_window.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace qv {

struct D3D12Renderer::Impl {
    Impl(std::unique_ptr<BackendSettings> settings, TitleModule* titleModule,
         std::unique_ptr<plat::gfx::D3d12Entry> entry, std::filesystem::path cacheFolder);
    ~Impl();

    [[nodiscard]] bool start(plat::Window* window, std::string& reason);
    void stop();
    // The device, then what the renderer adds to it: the programs, the swap chain and its
    // buffers. False with the first failure's sentence.
    [[nodiscard]] bool createDevice(std::string* error);
    void readRefreshRate();

    // The swap chain of the kind (PresentState::kPaced or blocking) over the surface window,
    // its buffers taken; false, with a line in the log, when it cannot be had.
    [[nodiscard]] bool createSwapChain(int32_t kind, std::string* error);
    void releaseBackBuffers();
    // Remakes the chain when the wanted kind differs from the one in force.
    void applyChainKind();

    // The frame's drawing into the back buffer, left open for the present.
    bool prerender();
    void present(const PresentAsk& ask);
    bool failedPresent() const { return present_.failureName != nullptr; }

    std::string infoReport() const;

    std::unique_ptr<BackendSettings> settings;
    TitleModule* title = nullptr;
    std::unique_ptr<plat::gfx::D3d12Entry> entry;
    std::filesystem::path cacheFolder;
    std::filesystem::path programFolder;

    plat::Window* hostWindow = nullptr;
    PresentWindow surface;
    D3D12Gpu gpu;
    AbsentStreamline streamline;
    D3D12DeviceMaker maker;
    D3D12Programs programs;
    D3D12Pipelines pipelines;
    D3D12ProgramSet programSet;

    plat::gfx::Ref<plat::gfx::DxgiSwapChain12> swapChain;
    PresentState present_;
    GpuTiming timing;
    PresentTimings frameTimes;
    D3D12ChainBuffers chainBuffers;
    int32_t refreshHz = 60;
    uint64_t presents = 0;

    int32_t wantedKind = 0; // PresentState::kPaced or blocking, applied at a frame's end
    bool worldDrawn = false;
    bool frameDrawn = false;
    bool drawAfterPresent = false;
    bool settleAsked = false;
    bool settleRunning = false;

    // Model packages to upload, each once, and packages loaded elsewhere to take in.
    std::set<const void*> knownPackages;
    ModelPackageList packagesToUpload;
    ModelPackageList packagesLoaded;
};

} // namespace qv
