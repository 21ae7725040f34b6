// The executor that makes the device's work run on Vulkan: opened once, with the first
// device, and installed into the device made, unless "renderer.executor" is off. Without it
// the device records its work, as it always did; with it only the newest of it is kept.
#include "render/d3d12/device/d3d12_device_maker.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "platform/log.h"
#include "world/render_settings/backend_settings.h"
#include "world/render_settings/render_setting_keys.h"

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr size_t kWorkKeptUnderExecutor = 4096;

} // namespace

D3D12ExecutorSeat::D3D12ExecutorSeat() = default;

D3D12ExecutorSeat::~D3D12ExecutorSeat() = default;

D3D12DeviceMaker::D3D12DeviceMaker(D3D12ExecutorSeat& seat, D3D12Gpu& gpu, gfx::D3d12Entry& entry,
                                   D3D12Streamline& streamline)
    : seat_(seat), gpu_(gpu), entry_(entry), streamline_(streamline)
{}

D3D12DeviceMaker::~D3D12DeviceMaker() = default;

void D3D12DeviceMaker::installExecutor(ID3D12Device10* device)
{
    seat_.scope.reset();
    seat_.device.Reset();
    if (settings && !settings->yesNo(setting::rendererExecutor)) {
        logStatus("d3d12", "the device's work is recorded, not run (renderer.executor is off)");
        return;
    }
    if (!seat_.executor) {
        std::string reason;
        if (!gfx::VulkanD3d12Executor::open(seat_.executor, reason, entry_.setup().rasterThreads)) {
            logStatus("d3d12", "the device's work is recorded, not run: %s", reason.c_str());
            return;
        }
        seat_.executor->stopWaitsWith(seat_.waitStop);
    }
    // The entry makes the platform layer's software devices only.
    seat_.device = device;
    auto& soft = *static_cast<gfx::D3d12Device*>(device);
    seat_.scope = std::make_unique<gfx::D3d12ExecutorScope>(soft, *seat_.executor);
    // The work runs as it comes and the program reads none of it back: of the snapshots of
    // its draws and dispatches only the newest few are kept, the rest counted (65536 of
    // them, the device's own bound, grew to 100 MB in a race).
    soft.work().draws().setLimit(kWorkKeptUnderExecutor);
    const std::string& heldBack = seat_.executor->device().heldBack();
    logStatus("d3d12", "the device's work runs on Vulkan (%s)%s%s", seat_.executor->device().name().c_str(),
              heldBack.empty() ? "" : "; ", heldBack.c_str());
}

bool D3D12DeviceMaker::runsOnCpu() const
{
    return seat_.scope && seat_.executor->device().cpu();
}

bool D3D12DeviceMaker::filtersAnisotropically() const
{
    return !seat_.scope || seat_.executor->device().features().samplerAnisotropy == VK_TRUE;
}

uint64_t D3D12DeviceMaker::refusedWork() const
{
    return seat_.scope ? static_cast<gfx::D3d12Device*>(seat_.device.Get())->refusedWork() : 0;
}

} // namespace qv
