// The executor that makes the device's work run on Vulkan: opened once, with the first
// device, and installed into the device made, unless "renderer.executor" is off. Without it
// the device records its work, as it always did.
#include "render/d3d12/device/d3d12_device_maker.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "platform/log.h"
#include "world/options/backend_settings.h"
#include "world/options/render_setting_keys.h"

namespace qv {

namespace gfx = plat::gfx;

D3D12DeviceMaker::D3D12DeviceMaker(D3D12Gpu& gpu, gfx::D3d12Entry& entry, D3D12Streamline& streamline)
    : gpu_(gpu), entry_(entry), streamline_(streamline)
{}

D3D12DeviceMaker::~D3D12DeviceMaker() = default;

void D3D12DeviceMaker::installExecutor(ID3D12Device10* device)
{
    executorScope_.reset();
    executorDevice_.Reset();
    if (settings && !settings->yesNo(setting::rendererExecutor)) {
        logStatus("d3d12", "the device's work is recorded, not run (renderer.executor is off)");
        return;
    }
    if (!executor_) {
        std::string reason;
        if (!gfx::VulkanD3d12Executor::open(executor_, reason)) {
            logStatus("d3d12", "the device's work is recorded, not run: %s", reason.c_str());
            return;
        }
    }
    // The entry makes the platform layer's software devices only.
    executorDevice_ = device;
    executorScope_ = std::make_unique<gfx::D3d12ExecutorScope>(*static_cast<gfx::D3d12Device*>(device), *executor_);
    const std::string& heldBack = executor_->device().heldBack();
    logStatus("d3d12", "the device's work runs on Vulkan (%s)%s%s", executor_->device().name().c_str(),
              heldBack.empty() ? "" : "; ", heldBack.c_str());
}

uint64_t D3D12DeviceMaker::refusedWork() const
{
    return executorScope_ ? static_cast<gfx::D3d12Device*>(executorDevice_.Get())->refusedWork() : 0;
}

} // namespace qv
