// The executor that makes the device's work run on Vulkan: opened once, with the first
// device, and installed into every device the backend makes, unless "renderer.executor"
// is off. Without it the device records its work, as it always did.
#include "render/d3d11/d3d11_impl.h"

#include "platform/gfx/vk/vulkan_executor.h"
#include "render/options/render_setting_keys.h"

#include <cstdio>

namespace qv {

namespace gfx = plat::gfx;

void D3D11Renderer::Impl::installExecutor()
{
    executorScope.reset();
    if (settings && !settings->yesNo(setting::rendererExecutor)) {
        std::printf("d3d11: the device's work is recorded, not run (renderer.executor is off)\n");
        return;
    }
    if (!executor) {
        std::string reason;
        if (!gfx::VulkanExecutor::open(executor, reason)) {
            std::printf("d3d11: the device's work is recorded, not run: %s\n", reason.c_str());
            return;
        }
    }
    executorScope = std::make_unique<gfx::D3d11ExecutorScope>(*device, *executor);
    std::printf("d3d11: the device's work runs on Vulkan (%s)\n", executor->device().name().c_str());
}

} // namespace qv
