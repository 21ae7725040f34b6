// The executor that makes the device's work run on Vulkan: opened once, with the first
// device, and installed into every device the backend makes, unless "renderer.executor"
// is off. Without it the device records its work, as it always did.
#include "render/d3d11/d3d11_impl.h"

#include "platform/gfx/vk/vulkan_executor.h"
#include "platform/log.h"
#include "world/render_settings/render_setting_keys.h"

namespace qv {

namespace gfx = plat::gfx;

void D3D11Renderer::Impl::installExecutor(const gfx::SoftwareRasterThreads& threads)
{
    executorScope.reset();
    executorDevice = nullptr;
    if (settings && !settings->yesNo(setting::rendererExecutor)) {
        logStatus("d3d11", "the device's work is recorded, not run (renderer.executor is off)");
        return;
    }
    if (!executor) {
        std::string reason;
        if (!gfx::VulkanExecutor::open(executor, reason, threads)) {
            logStatus("d3d11", "the device's work is recorded, not run: %s", reason.c_str());
            return;
        }
        executor->stopWaitsWith(waitStop);
    }
    executorDevice = device;
    executorScope = std::make_unique<gfx::D3d11ExecutorScope>(*device, *executor);
    const std::string& heldBack = executor->device().heldBack();
    logStatus("d3d11", "the device's work runs on Vulkan (%s)%s%s", executor->device().name().c_str(),
              heldBack.empty() ? "" : "; ", heldBack.c_str());
}

void D3D11Renderer::Impl::lendWaitStop(plat::gfx::DeviceWaitStop* stop)
{
    waitStop = stop;
    if (executor)
        executor->stopWaitsWith(stop);
}

} // namespace qv
